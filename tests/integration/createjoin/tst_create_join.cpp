// Creating and joining groups against the local service: names, descriptions and pictures as
// they arrive at the service, pictures refused before anything is created, every answer to a
// join, codes that are checked before they are sent, and scanned codes.
#include "config/app_settings.h"
#include "controllers/create_group_controller.h"
#include "controllers/home_controller.h"
#include "controllers/join_group_controller.h"
#include "main/app_runtime.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/group_avatar.h"
#include "services/supabase_service.h"

#include "await_blocking.h"
#include "devserver_client.h"
#include "local_session.h"
#include "shown_toasts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Phone numbers handed to signIn(). The join cases need both: Asha already belongs to the group
// with code 11112222, while Gita is outside the group with code 13572468 and can join it.
const QString kAsha = u"+15555550101"_s;
const QString kGita = u"+15555550109"_s;

// These texts must match what CreateGroupController shows letter for letter, because the tests
// compare whole strings. Changing the wording in the controller means changing it here as well.
const QString kRequired = u"Group name is required"_s;
const QString kTooShort = u"Group name must be at least 2 characters"_s;
const QString kTooLong = u"Group name must be less than 100 characters"_s;
const QString kNotAnImage = u"Please choose a JPEG or PNG image for the group photo."_s;

/// The groups named `name` that the signed-in user sees.
QList<QJsonObject> groupsNamed(const QString &name)
{
    // Reads rows straight from the service and not from a controller, so a match shows what was
    // really stored.
    auto query = SupabaseService::instance().from(u"groups"_s);
    query.eq(u"name"_s, name);
    return testing::awaitBlocking(SupabaseService::instance().execute(query, u"TEST_GROUPS"_s));
}

// Tests take this count before and after an action to show that nothing was created. The number
// depends on who is signed in, so both counts must be taken under the same user.
int visibleGroupCount()
{
    // Only the id column is fetched, since the rows are counted and never read.
    auto query = SupabaseService::instance().from(u"groups"_s, u"group_id"_s);
    return int(
        testing::awaitBlocking(SupabaseService::instance().execute(query, u"TEST_COUNT"_s)).size());
}

// Encodes in memory through a QBuffer that writes into `bytes`. The format is chosen by the
// argument, so a test can give a file contents that don't fit its name.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// At 64 × 48 the picture is far below both the byte and the megapixel limit, so a refusal of a
// file made from it must come from its format or from what the test did to the bytes.
QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(20, 160, 90));
    return image;
}

/// A small JPEG whose header claims `width` × `height`: a reader sees those dimensions without
/// the memory a real picture of that size would take.
QByteArray jpegClaiming(int width, int height)
{
    QByteArray bytes = encoded(picture(), "JPEG");
    // The scan starts at 2 to skip the two-byte start-of-image marker, then looks for a frame
    // header, either baseline (C0) or progressive (C2). The bound `i + 9 < size` keeps the
    // furthest write, at i + 8, inside the array.
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        const auto marker = uchar(bytes.at(i + 1));
        if (uchar(bytes.at(i)) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // In a frame header the marker, a two-byte length and a precision byte come first,
            // then height and width, high byte first. For 8000 × 5001 the height is written as 13
            // 89 and the width as 1F 40.
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            return bytes;
        }
    }
    // Without a frame header the result is empty. The size cases then fail visibly, because an
    // empty file is refused as not being an image and not for its megapixels.
    return {};
}

} // namespace

// A typical case signs in, fills a controller through its setters, waits for create() or join(),
// and then compares the controller's state, its signals, the routes and the rows the service
// holds. The service, Navigator and toasts are shared by all cases, so init() puts them back
// before each data row and no case relies on an earlier one. Refusals that must happen before
// sending are proved with a planted fault that has to stay unused. The helpers at the end write
// the picture files, load a dashboard and switch users.
class TestCreateJoin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        QVERIFY(m_files.isValid());
        // The services must be set up before any case touches SupabaseService. They get a
        // temporary directory of their own, apart from the one holding the test pictures.
        testing::initLocalServices(m_dataDir.path());
        m_window.resize(800, 600);
        // The runtime is handed plain pointers to members of this object, so the engine and window
        // must live as long as the cases that use them.
        AppRuntime::set(&m_engine, &m_window, nullptr, {});
    }

    // Qt Test calls this before every data row, not just once per test function. That is why two
    // rows can join the same group with the same user.
    void init()
    {
        QVERIFY(devserver::reset());
        // The join cases compare the whole list of requested routes, so it has to start with the
        // home page alone.
        Navigator::instance().replaceAll(AppPages::kHome);
        QVERIFY(testing::dismissAllToasts());
    }

    void aGroupIsCreatedWithItsTrimmedTexts()
    {
        signIn(kAsha);
        auto home = openDashboard();
        // The spy is attached after openDashboard() has consumed the first load, so anything it
        // counts is a later reload.
        QSignalSpy reloaded(home.get(), &HomeController::groupsSettled);
        CreateGroupController controller;
        QSignalSpy created(&controller, &CreateGroupController::created);
        controller.setName(u"  Beach Day  "_s);
        controller.setDescription(u"\n Sunny and loud \n"_s);

        // Waits until the whole creation has finished, so the checks below need no polling. Only
        // the dashboard reload at the end runs on its own and is polled.
        testing::awaitBlocking(controller.create());
        QCOMPARE(created.count(), 1);
        QVERIFY(controller.error().isEmpty());
        QVERIFY(!controller.busy());
        const auto rows = groupsNamed(u"Beach Day"_s);
        QCOMPARE(rows.size(), 1);
        const QJsonObject group = rows.first();
        // The id carried by created() must be that of the stored row, since receivers of the
        // signal have nothing else to find the new group by.
        QCOMPARE(group.value(u"group_id"_s).toString(), created.first().first().toString());
        QCOMPARE(group.value(u"description"_s).toString(), u"Sunny and loud"_s);
        // Values the user never entered: ads are off, and a group without a picture stores null
        // for the avatar, not an empty string.
        QCOMPARE(group.value(u"show_ads"_s), QJsonValue(false));
        QVERIFY(group.value(u"avatar_url"_s).isNull());
        QCOMPARE(group.value(u"invite_code"_s).toString().size(), 8);
        // The open dashboard reloads and lists it.
        QTRY_VERIFY(reloaded.count() >= 1);
        // Polled, because the list is filled by a request that the dashboard makes by itself after
        // the group has been created.
        QTRY_VERIFY(std::any_of(home->groups().cbegin(), home->groups().cend(),
                                [](const GroupModel &g) { return g.name() == u"Beach Day"_s; }));
    }

    void thePictureReachesTheNewGroup_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png") << QByteArray("PNG") << u".png"_s;
        // JPEG bytes in a file called avatar.png. The row shows that the contents decide the type,
        // not the file name.
        QTest::newRow("jpeg, whatever the name says") << QByteArray("JPEG") << u".png"_s;
    }

    void thePictureReachesTheNewGroup()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, extension);
        signIn(kAsha);
        const QString path = writeFile(u"avatar"_s + extension, encoded(picture(), format));
        CreateGroupController controller;
        QSignalSpy created(&controller, &CreateGroupController::created);
        testing::awaitBlocking(controller.chooseAvatar(path));
        // A picked file is used where it lies: the controller reports the same path and offers it
        // to the view as a file URL.
        QCOMPARE(controller.avatarPath(), path);
        QCOMPARE(controller.avatarSource(), QUrl::fromLocalFile(path));
        QVERIFY(controller.error().isEmpty());
        controller.setName(u"Picture Day"_s);

        testing::awaitBlocking(controller.create());
        QCOMPARE(created.count(), 1);
        const QString groupId = created.first().first().toString();
        const auto rows = groupsNamed(u"Picture Day"_s);
        QCOMPARE(rows.size(), 1);
        const QString avatar = rows.first().value(u"avatar_url"_s).toString();
        // The expected ending follows the encoded format. For the second row the local file is
        // avatar.png, yet the stored path must end in .jpg.
        const QString expectedEnd = format == "PNG" ? u".png"_s : u".jpg"_s;
        // The stored path contains the new group's id, so it can only be formed once the group
        // exists. The part after "avatar-" is left open on purpose.
        QVERIFY2(avatar.startsWith(u"groups/"_s + groupId + u"/avatar-"_s) &&
                     avatar.endsWith(expectedEnd),
                 qPrintable(avatar));
    }

    void aRemovedPictureIsNotSent()
    {
        signIn(kAsha);
        CreateGroupController controller;
        testing::awaitBlocking(
            controller.chooseAvatar(writeFile(u"a.png"_s, encoded(picture(), "PNG"))));
        // Makes sure the picture was accepted first. Otherwise the empty path after removeAvatar()
        // would prove nothing.
        QVERIFY(!controller.avatarPath().isEmpty());
        controller.removeAvatar();
        QVERIFY(controller.avatarPath().isEmpty());
        QVERIFY(controller.avatarSource().isEmpty());
        controller.setName(u"No Picture"_s);
        testing::awaitBlocking(controller.create());
        const auto rows = groupsNamed(u"No Picture"_s);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value(u"avatar_url"_s).isNull());
    }

    // Each row pairs a file with the exact message expected. The same message must appear when the
    // file is picked and again when the group is created.
    void anUnusablePictureIsRefusedBeforeAnythingIsCreated_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("text named like a photo")
            << u"notes.jpg"_s << QByteArray("just some words, not a picture") << kNotAnImage;
        QTest::newRow("empty file") << u"empty.png"_s << QByteArray() << kNotAnImage;
        // A 1×1 GIF; Qt reads GIF but cannot write it.
        const QByteArray gif =
            QByteArray::fromHex("47494638396101000100800000000000ffffff21f904010000"
                                "00002c00000000010001000002024401003b");
        QTest::newRow("gif") << u"moving.gif"_s << gif << kNotAnImage;
        QTest::newRow("bmp") << u"plain.bmp"_s << encoded(picture(), "BMP") << kNotAnImage;
        // 8000 × 5001 is 40,008,000 pixels, one row of pixels over the limit. The picture of
        // exactly 40,000,000 is accepted in aMissingPictureIsRefused().
        QTest::newRow("over 40 megapixels")
            << u"huge.jpg"_s << jpegClaiming(8000, 5001)
            << u"This photo is larger than 40 megapixels. Please choose a smaller one."_s;
        QByteArray large = encoded(picture(), "PNG");
        // Zeros after the end of a valid PNG leave its header readable, so size is the only reason
        // to refuse it. The total is kMaxBytes plus the length of the PNG, which is over the limit
        // whatever kMaxBytes is.
        large.append(QByteArray(GroupAvatar::kMaxBytes, '\0'));
        QTest::newRow("over 20 MB")
            << u"large.png"_s << large
            << u"This photo is larger than 20 MB. Please choose a smaller one."_s;
    }

    void anUnusablePictureIsRefusedBeforeAnythingIsCreated()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        signIn(kAsha);
        const int groupsBefore = visibleGroupCount();
        const QString good = writeFile(u"good.png"_s, encoded(picture(), "PNG"));
        const QString bad = writeFile(fileName, bytes);

        // Picked: refused at once, the current picture stays.
        CreateGroupController controller;
        // A good picture is picked first so that there is something to keep when the second pick
        // is refused.
        testing::awaitBlocking(controller.chooseAvatar(good));
        testing::awaitBlocking(controller.chooseAvatar(bad));
        QCOMPARE(controller.error(), message);
        QCOMPARE(controller.avatarPath(), good);

        // A picked file that changed since is checked again when creating: nothing is created.
        QFile::remove(good);
        // QFile::copy does not overwrite, so the old file has to be removed first. The controller
        // still holds the same path, but the bytes behind it are now the bad ones.
        QVERIFY(QFile::copy(bad, good));
        QSignalSpy created(&controller, &CreateGroupController::created);
        controller.setName(u"Refused Picture"_s);
        testing::awaitBlocking(controller.create());
        QCOMPARE(created.count(), 0);
        QCOMPARE(controller.error(), message);
        QVERIFY(!controller.busy());
        // After a refusal the typed name stays, so the user can pick another picture and try again
        // without retyping.
        QCOMPARE(controller.name(), u"Refused Picture"_s);
        // The count catches a group created under any name, and the lookup by name below catches
        // one created under this name.
        QCOMPARE(visibleGroupCount(), groupsBefore);
        QVERIFY(groupsNamed(u"Refused Picture"_s).isEmpty());
    }

    void aMissingPictureIsRefused()
    {
        // refusalFor() is called directly, with no controller and no sign-in. It returns the
        // message to show, or nullopt when the file may be used.
        QCOMPARE(GroupAvatar::refusalFor(m_files.filePath(u"gone.png"_s)),
                 std::optional<QString>(
                     u"This photo couldn't be opened. It may have been moved or deleted."_s));
        // A directory exists but can't be read as a picture, so it gets the same answer as a
        // missing file.
        QCOMPARE(GroupAvatar::refusalFor(m_files.path()),
                 std::optional<QString>(
                     u"This photo couldn't be opened. It may have been moved or deleted."_s));
        // The limits themselves are allowed.
        QCOMPARE(GroupAvatar::refusalFor(writeFile(u"edge.jpg"_s, jpegClaiming(8000, 5000))),
                 std::nullopt);
    }

    void aFailedPictureUploadKeepsTheGroupWithoutIt()
    {
        signIn(kAsha);
        auto home = openDashboard();
        // Only the POST to group-update fails, and only once. Creating the group goes to another
        // path and succeeds, so this is the state where the group exists but its picture could not
        // be attached.
        QVERIFY(devserver::fault({{u"method"_s, u"POST"_s},
                                  {u"path_prefix"_s, u"/functions/v1/group-update"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        CreateGroupController controller;
        QSignalSpy created(&controller, &CreateGroupController::created);
        testing::awaitBlocking(
            controller.chooseAvatar(writeFile(u"a.png"_s, encoded(picture(), "PNG"))));
        controller.setName(u"Unlucky Picture"_s);
        testing::awaitBlocking(controller.create());

        // The fault has been used up, which proves that the picture request was made. Without this
        // check the case would also pass if no upload had been tried.
        QCOMPARE(devserver::pendingFaults(), 0);
        // The failed picture does not undo or hide the creation: created() is still sent and no
        // error is shown. Reporting a failure here would invite a second attempt and a duplicate
        // group.
        QCOMPARE(created.count(), 1);
        QVERIFY(controller.error().isEmpty());
        const auto rows = groupsNamed(u"Unlucky Picture"_s);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value(u"avatar_url"_s).isNull());
        QTRY_VERIFY(
            std::any_of(home->groups().cbegin(), home->groups().cend(),
                        [](const GroupModel &g) { return g.name() == u"Unlucky Picture"_s; }));
    }

    void namesAreCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << kRequired;
        QTest::newRow("blanks only") << u"   "_s << kRequired;
        QTest::newRow("one character") << u"A"_s << kTooShort;
        // Five characters as typed, but one after trimming. The length is therefore measured on
        // the trimmed name.
        QTest::newRow("one character padded") << u"  A  "_s << kTooShort;
        // The first length that is refused; theLongestNameIsAccepted() covers 100.
        QTest::newRow("101 characters") << QString(101, u'x') << kTooLong;
    }

    void namesAreCheckedBeforeAnythingIsSent()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        signIn(kAsha);
        const int groupsBefore = visibleGroupCount();
        // Any request to create would meet this fault and use it up.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/rest/v1/rpc/create_group"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        CreateGroupController controller;
        QSignalSpy created(&controller, &CreateGroupController::created);
        controller.setName(name);
        testing::awaitBlocking(controller.create());
        QCOMPARE(controller.nameError(), message);
        QVERIFY(!controller.busy());
        QCOMPARE(created.count(), 0);
        // The planted fault is still waiting, so no request to create_group was sent. An unchanged
        // group count alone could not tell this from a request that failed.
        QCOMPARE(devserver::pendingFaults(), 1);
        QVERIFY(devserver::clearFaults());
        QCOMPARE(visibleGroupCount(), groupsBefore);

        // Correcting the name clears the message as it is typed.
        controller.setName(u"Fixed"_s);
        QVERIFY(controller.nameError().isEmpty());
    }

    void theLongestNameIsAccepted()
    {
        signIn(kAsha);
        CreateGroupController controller;
        // Exactly 100 characters, the upper bound. Together with the 101-character row it pins the
        // limit from both sides.
        const QString name(100, u'n');
        controller.setName(name);
        testing::awaitBlocking(controller.create());
        QVERIFY(controller.nameError().isEmpty());
        QCOMPARE(groupsNamed(name).size(), 1);
    }

    // The 200 rows are answers that arrive well but hold no usable group id, and they share one
    // message. The 500 row is a failure of the service and has a message of its own.
    void anUnexpectedOrFailedReplyKeepsTheDialogOpen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("message");
        const QString couldNot = u"Could not create group. Please try again."_s;
        QTest::newRow("a plain string") << 200 << QJsonValue(u"abc"_s) << couldNot;
        QTest::newRow("a list") << 200 << QJsonValue(QJsonArray{1, 2}) << couldNot;
        QTest::newRow("a map without the id")
            << 200 << QJsonValue(QJsonObject{{u"name"_s, u"x"_s}}) << couldNot;
        // The id must be a JSON string. A number is refused and not converted, so 7 does not
        // become "7".
        QTest::newRow("an id that is not text")
            << 200 << QJsonValue(QJsonObject{{u"group_id"_s, 7}}) << couldNot;
        QTest::newRow("server error")
            << 500 << QJsonValue() << u"Something went wrong on our end. Please try again later."_s;
    }

    void anUnexpectedOrFailedReplyKeepsTheDialogOpen()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, message);
        signIn(kAsha);
        // The fault takes the place of the real answer from create_group, so the controller sees
        // exactly the status and body of the row.
        QJsonObject fault{{u"path_prefix"_s, u"/rest/v1/rpc/create_group"_s},
                          {u"status"_s, status},
                          {u"count"_s, 1}};
        // A default QJsonValue is null, as in the server error row. The body key is then left out,
        // so the fault carries a status only.
        if (!body.isUndefined() && !body.isNull())
            fault.insert(u"body"_s, body);
        QVERIFY(devserver::fault(fault));
        CreateGroupController controller;
        QSignalSpy created(&controller, &CreateGroupController::created);
        controller.setName(u"Odd Reply"_s);
        controller.setDescription(u"kept"_s);
        testing::awaitBlocking(controller.create());
        QCOMPARE(created.count(), 0);
        QCOMPARE(controller.error(), message);
        QVERIFY(!controller.busy());
        // Both fields keep their text after a failure, so pressing create again sends the same
        // group.
        QCOMPARE(controller.name(), u"Odd Reply"_s);
        QCOMPARE(controller.description(), u"kept"_s);
    }

    // An empty message stands for a join that succeeds. In the other rows the code has a valid
    // form, so the answer comes from the service and not from the check before sending.
    void everyAnswerToAJoin_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("already a member")
            << kAsha << u"11112222"_s << u"You're already a member of this group."_s;
        QTest::newRow("invalid") << kGita << u"99999999"_s
                                 << u"Invalid invite code. Please check and try again."_s;
        QTest::newRow("full") << kGita << u"77778888"_s
                              << u"This group is full and not accepting new members."_s;
        QTest::newRow("inactive") << kGita << u"55556666"_s << u"This group is no longer active."_s;
        QTest::newRow("joins") << kGita << u"13572468"_s << QString();
        // The same group as the row above. Gita can join it again because the service is reset
        // between rows, and the blanks must be trimmed before the code is sent.
        QTest::newRow("joins with blanks around") << kGita << u" 13572468 "_s << QString();
    }

    void everyAnswerToAJoin()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, message);
        signIn(phone);
        auto home = openDashboard();
        const int groupsBefore = int(home->groups().size());
        JoinGroupController controller;
        QSignalSpy joined(&controller, &JoinGroupController::joined);
        controller.setCode(code);

        testing::awaitBlocking(controller.join());
        QVERIFY(!controller.busy());
        QCOMPARE(controller.error(), message);
        if (!message.isEmpty()) {
            QCOMPARE(joined.count(), 0);
            // A refused code stays in the field as typed so it can be corrected, and the route
            // check below shows that no page was opened.
            QCOMPARE(controller.code(), code);
            QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kHome});
            return;
        }
        QCOMPARE(joined.count(), 1);
        const QString groupId = joined.first().first().toString();
        QVERIFY(!groupId.isEmpty());
        // The group page is put on top of the home page, so going back leads to the dashboard.
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kGroupDetail}));
        QCOMPARE(Navigator::instance().currentArguments().value(u"groupId"_s).toString(), groupId);
        // The open dashboard learns of the join by itself and reloads, so its list is polled. It
        // must grow by exactly one, with the joined group first.
        QTRY_COMPARE(int(home->groups().size()), groupsBefore + 1);
        QCOMPARE(home->groups().first().groupId(), groupId);
    }

    // The rows also separate the two rules: a wrong count of characters gives the length message,
    // while eight characters that aren't all digits give the digits message.
    void codesAreCheckedBeforeTheyAreSent_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString length = u"Invite code must be 8 digits"_s;
        const QString digits = u"Invite code must contain only numbers"_s;
        QTest::newRow("empty") << QString() << u"Invite code is required"_s;
        QTest::newRow("blanks") << u"  "_s << u"Invite code is required"_s;
        QTest::newRow("seven digits") << u"1357246"_s << length;
        QTest::newRow("nine digits") << u"135724680"_s << length;
        QTest::newRow("seven digits and a letter") << u"1357246a"_s << digits;
        QTest::newRow("letters") << u"abcdefgh"_s << digits;
        // Eight characters with the blank counted. Blanks are trimmed at the ends only, so this
        // one stays and breaks the digits rule.
        QTest::newRow("a blank inside") << u"1357 468"_s << digits;
        // Eight characters that Unicode classes as digits. Only 0 to 9 are accepted, so a check
        // built on QChar::isDigit would wrongly let them through.
        QTest::newRow("arabic-indic digits") << u"١٢٣٤٥٦٧٨"_s << digits;
    }

    void codesAreCheckedBeforeTheyAreSent()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        signIn(kGita);
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/rest/v1/rpc/join_group"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        JoinGroupController controller;
        controller.setCode(code);
        testing::awaitBlocking(controller.join());
        QCOMPARE(controller.error(), message);
        QVERIFY(!controller.busy());
        // The fault on join_group is still unused, so the code was refused without a request.
        QCOMPARE(devserver::pendingFaults(), 1);
    }

    // `code` is what the field must hold after the scan, which may differ from the scanned text.
    // An empty message again means that the join succeeds.
    void aScannedCodeJoinsAtOnce_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The domain comes from the settings, so the row follows the configured site and not a
        // fixed one.
        const QString web = u"https://"_s + AppSettings::instance().webDomain();
        QTest::newRow("web link") << web + u"/join?invite=13572468"_s << u"13572468"_s << QString();
        QTest::newRow("app link") << u"lumivast://join?invite=13572468"_s << u"13572468"_s
                                  << QString();
        QTest::newRow("plain digits") << u"13572468"_s << u"13572468"_s << QString();
        // The code is taken out of a known link even when it is too short, so the user sees 1357
        // and not the whole link.
        QTest::newRow("short code in a link")
            << u"lumivast://join?invite=1357"_s << u"1357"_s << u"Invite code must be 8 digits"_s;
        // No code is taken from a foreign host. The scanned text goes into the field unchanged and
        // fails the length check, although its last eight characters would be a valid code.
        QTest::newRow("another site's link")
            << u"https://example.com/join?invite=13572468"_s
            << u"https://example.com/join?invite=13572468"_s << u"Invite code must be 8 digits"_s;
    }

    void aScannedCodeJoinsAtOnce()
    {
        QFETCH(QString, scanned);
        QFETCH(QString, code);
        QFETCH(QString, message);
        signIn(kGita);
        JoinGroupController controller;
        QSignalSpy joined(&controller, &JoinGroupController::joined);
        controller.onQrScanned(scanned);
        // onQrScanned() is not awaited. The code must be in the field as soon as it returns, and
        // so must the error for a code of the wrong form. Only the real join needs the wait below.
        QCOMPARE(controller.code(), code);
        if (message.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
            QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kGroupDetail);
        } else {
            QCOMPARE(controller.error(), message);
            QCOMPARE(joined.count(), 0);
        }
    }

    void aFailedLinkJoinArrivesPrefilledAndRetries()
    {
        signIn(kGita);
        JoinGroupController controller;
        const QString shown = u"Invalid invite code. Please check and try again."_s;
        // Starts the controller as a failed link join leaves it, with the code and its message
        // already given. Both must show before anything is sent.
        controller.onInit(u"99999999"_s, shown);
        QCOMPARE(controller.code(), u"99999999"_s);
        QCOMPARE(controller.error(), shown);
        // Join tries again; the service still answers the same.
        QSignalSpy changed(&controller, &JoinGroupController::changed);
        testing::awaitBlocking(controller.join());
        // The error text is the same before and after the retry, so comparing it can't show that
        // anything happened. The two changes can. The spy is attached after onInit(), so it counts
        // only those made by join().
        QVERIFY(changed.count() >= 2); // cleared while busy, then set again
        QCOMPARE(controller.error(), shown);
        // A corrected code in the same controller must clear the old error and join, so an earlier
        // failure leaves nothing behind.
        controller.setCode(u"13572468"_s);
        testing::awaitBlocking(controller.join());
        QVERIFY(controller.error().isEmpty());
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kGroupDetail);
    }

    void scanningOnTheDesktopOpensTheScannerRoute()
    {
        JoinGroupController controller;
        // Asks for the scanner page and nothing more. The scanned text comes back through
        // onQrScanned(), which has its own cases.
        controller.scanQr();
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kQrScanner);
    }

    void closingReleasesTheFields()
    {
        CreateGroupController create;
        create.setName(u"Draft"_s);
        create.setDescription(u"words"_s);
        // Closing empties the fields of a controller that still exists, so a draft can't show up
        // when the dialog is opened again.
        create.onClose();
        QVERIFY(create.name().isEmpty());
        QVERIFY(create.description().isEmpty());
        JoinGroupController join;
        join.setCode(u"1234"_s);
        join.onClose();
        QVERIFY(join.code().isEmpty());
    }

private:
    // Returns the full path, or an empty string if the file can't be opened. Writing to a name
    // that is already in use replaces the earlier contents, which lets rows share names such as
    // good.png.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // The bytes may still sit in QFile's buffer here. `file` closes when the function returns,
        // so they are on disk before a controller reads the path.
        file.write(bytes);
        return path;
    }

    /// A dashboard controller whose first load has finished.
    std::unique_ptr<HomeController> openDashboard()
    {
        auto controller = std::make_unique<HomeController>();
        // Attached before onInit(), so the signal can't be missed however early the load settles.
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        controller->onInit();
        // The QTRY macros leave with a plain `return;`, which would not compile in a function that
        // returns a pointer. The lambda gives them a void scope. A timeout marks the test as
        // failed, but the controller is still returned.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000); }();
        return controller;
    }

    void signIn(const QString &phone)
    {
        // The session lives in a singleton and can outlast the case that opened it, so it is ended
        // before the next user signs in.
        if (SupabaseService::instance().isLoggedIn())
            testing::awaitBlocking(SupabaseService::instance().signOut());
        QVERIFY(testing::signInWithSentCode(phone));
    }

    // Members are destroyed in reverse order, so the window and engine go first and the
    // directories are deleted after them.
    QTemporaryDir m_dataDir;
    QTemporaryDir m_files;
    QQmlEngine m_engine;
    QQuickWindow m_window;
};

// QTEST_MAIN creates the application object before the test object, which the QQuickWindow member
// needs. The moc file is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCreateJoin)
#include "tst_create_join.moc"

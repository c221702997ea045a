// An owner uploads a folder of photos from the dashboard through the real root object against the
// local service: the card's "Upload" opens the panel, the folder comes from the host's folder
// picker channel (its platform dialog answers for the user), "Confirm Upload" starts the engine,
// the floating status panel counts up to done, and the service holds every photo in the group.
//
// With LUMIVAST_SCREENSHOT_DIR set, the window is saved with the panel full of photos, with the
// status panel mid-upload and on the group page afterwards. Under CTest's software renderer the
// pictures stay blank; run the program under xvfb-run with QT_QPA_PLATFORM=xcb to see them.
#include "journey_support.h"

#include "channels/folder_picker_channel.h"
#include "models/group_model.h"
#include "platform/folder_dialog.h"

#include <channels/messenger.h>

#include <QAccessible>
#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAsha = u"+15555550101"_s;                        // owns Goa Trip 2026
const QString kGoa = u"a0000000-0000-4000-8000-000000000001"_s; // Goa Trip 2026
const QString kFolderName = u"Beach Day"_s;
constexpr int kPhotos = 20;

/// The user's choice in the platform's folder dialog, and the titles it was opened with.
class ChosenFolders final : public platform::FolderDialog
{
public:
    void pickFolders(const QString &title, Done done) override
    {
        titles.append(title);
        done(choice);
    }

    QStringList choice;
    QStringList titles;
};

/// `count` small, distinct JPEGs in `folder`; their MD5 hashes, as the service keys them.
QStringList makePhotos(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList hashes;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 360) / count, 150, 210));
        QPainter painter(&image);
        for (int r = 0; r < 10; ++r)
            painter.fillRect(static_cast<int>(random->bounded(560)),
                             static_cast<int>(random->bounded(400)), 80, 60,
                             QColor::fromRgb(random->generate()));
        painter.end();
        const QString path = QDir(folder).filePath(u"beach_%1.jpg"_s.arg(i, 2, 10, QChar(u'0')));
        if (!image.save(path, "JPEG", 85))
            return {};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        hashes.append(QString::fromLatin1(
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));
    }
    return hashes;
}

/// The group's photo rows, by hash, as the signed-in user reads them.
QHash<QString, int> photosByHash(const QString &groupId)
{
    auto query = SupabaseService::instance().from(u"photos"_s, u"photo_id,file_hash"_s);
    query.eq(u"group_id"_s, groupId);
    const auto rows =
        testing::awaitBlocking(SupabaseService::instance().execute(query, u"TEST_PHOTOS"_s));
    QHash<QString, int> counts;
    for (const QJsonObject &row : rows)
        counts[row.value(u"file_hash"_s).toString()] += 1;
    return counts;
}

/// What a screen reader hears as the name of `item`.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

/// The first visible item named `name` under `root`.
QQuickItem *visibleChild(QQuickItem *root, const QString &name)
{
    const auto items = root->findChildren<QQuickItem *>(name);
    for (QQuickItem *item : items) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

} // namespace

class TestUploadJourney final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(m_photos.isValid());
        journey::prepare(m_data.path());
        m_dialog = std::make_shared<ChosenFolders>();
        FolderPickerChannel::registerOn(m_messenger, m_dialog);
    }

    void aFolderUploadedFromTheDashboardLandsInTheGroup()
    {
        const QString folder = m_photos.filePath(kFolderName);
        const QStringList hashes = makePhotos(folder, kPhotos);
        QCOMPARE(hashes.size(), kPhotos);
        m_dialog->choice = {folder};

        QQuickView view;
        journey::launch(view, {.mediaImages = true, .activate = true, .messenger = &m_messenger});
        if (QTest::currentTestFailed())
            return;
        QAccessible::setActive(true);
        QQuickItem *root = view.rootObject();
        signIn(view, root);
        if (QTest::currentTestFailed())
            return;
        const QHash<QString, int> before = photosByHash(kGoa);
        QVERIFY(!before.isEmpty()); // seeded photos: the count below adds to them

        // The Goa card's "Upload" opens the panel for that group.
        QQuickItem *dashboard = root->findChild<QQuickItem *>(u"dashboardPage"_s);
        // The owner's "Upload" shows once the cards know who owns them.
        QQuickItem *card = nullptr;
        QQuickItem *uploadButton = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (card = journey::cardNamed(dashboard, u"Goa Trip 2026"_s)) != nullptr &&
                (uploadButton = card->findChild<QQuickItem *>(u"uploadButton"_s)) != nullptr &&
                uploadButton->isVisible(),
            10000);
        const int photosBefore = leadingNumber(card, u"photoCount"_s);
        QVERIFY(photosBefore > 0);
        // A quiet reload of the cards can replace the button between finding and clicking it,
        // so the click goes to the button on screen until the panel is there.
        const auto clickUpload = [&] {
            QQuickItem *onScreen = journey::cardNamed(dashboard, u"Goa Trip 2026"_s);
            QQuickItem *button =
                onScreen ? onScreen->findChild<QQuickItem *>(u"uploadButton"_s) : nullptr;
            if (button && button->isVisible())
                journey::click(view, button);
            return false;
        };
        QQuickItem *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = root->findChild<QQuickItem *>(u"uploadPanelLoader"_s)
                                              ->property("item")
                                              .value<QQuickItem *>()) != nullptr ||
                                     clickUpload(),
                                 15000);
        QQuickItem *sheet = panel->findChild<QQuickItem *>(u"uploadSheet"_s);
        QTRY_COMPARE(sheet->x(), 0.0); // slid in
        QTRY_COMPARE(panel->findChild<QQuickItem *>(u"panelGroupName"_s)->property("text"),
                     QVariant(u"Goa Trip 2026"_s));
        QObject *controller = panel->property("controller").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(controller->property("limitsLoaded").toBool(), 10000);

        // "Folders" asks the host's picker, which answers with the chosen folder.
        QQuickItem *folders = panel->findChild<QQuickItem *>(u"pickFoldersButton"_s);
        QCOMPARE(accessibleName(folders), u"Folders"_s);
        journey::click(view, folders);
        QTRY_COMPARE_WITH_TIMEOUT(controller->property("photoCount").toInt(), kPhotos, 10000);
        QCOMPARE(m_dialog->titles, QStringList{u"Select folders"_s});
        QTRY_COMPARE(panel->findChild<QQuickItem *>(u"panelPhotoGrid"_s)->property("count"),
                     QVariant(kPhotos));
        QQuickItem *chips = panel->findChild<QQuickItem *>(u"folderChips"_s);
        QVERIFY(chips);
        QQuickItem *start = panel->findChild<QQuickItem *>(u"startUploadButton"_s);
        QTRY_VERIFY(start->isVisible());
        QTest::qWait(800); // thumbnails decode
        journey::screenshot(view, u"upload-panel"_s);

        // The registrations are slowed a little so that the status panel is seen mid-way.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/photo-create"_s},
                                  {u"delay_ms"_s, 250},
                                  {u"count"_s, -1}}));
        journey::click(view, start);
        QObject *dialog = panel->findChild<QObject *>(u"qualityDialog"_s);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *dialogContent = dialog->property("contentItem").value<QQuickItem *>();
        QQuickItem *confirm = dialogContent->findChild<QQuickItem *>(u"uploadButton"_s);
        QCOMPARE(accessibleName(confirm), u"Upload"_s);
        journey::click(view, confirm);
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // The panel closes on its own once the upload has started; the status panel takes over.
        QTRY_VERIFY_WITH_TIMEOUT(root->findChild<QQuickItem *>(u"uploadPanelLoader"_s)
                                         ->property("item")
                                         .value<QQuickItem *>() == nullptr,
                                 10000);
        QQuickItem *status = visibleChild(root, u"uploadStatusPanel"_s);
        QVERIFY(status);
        QObject *progress = status->property("controller").value<QObject *>();
        QQuickItem *summary = status->findChild<QQuickItem *>(u"uploadStatusSummary"_s);
        QTRY_VERIFY_WITH_TIMEOUT(progress->property("uploading").toBool() &&
                                     progress->property("completed").toInt() > 0,
                                 30000);
        const int seenCompleted = progress->property("completed").toInt();
        QVERIFY2(seenCompleted < kPhotos, "the upload finished before it could be watched");
        QCOMPARE(progress->property("total").toInt(), kPhotos);
        QVERIFY(accessibleName(summary).contains(u"/20 photos"_s));
        journey::screenshot(view, u"upload-status-mid"_s);

        // Done: every photo completed, none failed; the summary says so to a screen reader.
        QTRY_VERIFY_WITH_TIMEOUT(progress->property("finished").toBool(), 60000);
        QCOMPARE(progress->property("completed").toInt(), kPhotos);
        QCOMPARE(progress->property("failed").toInt(), 0);
        QCOMPARE(accessibleName(summary), u"20 completed"_s);
        QVERIFY(devserver::clearFaults());

        // At the service: each of the 20 photos once, beside the group's earlier photos.
        const QHash<QString, int> after = photosByHash(kGoa);
        for (const QString &hash : hashes)
            QCOMPARE(after.value(hash), 1);
        QCOMPARE(after.size(), before.size() + kPhotos);

        // The dashboard has reloaded (its cards may be new ones): the card counts them.
        QTRY_COMPARE_WITH_TIMEOUT(
            leadingNumber(journey::cardNamed(dashboard, u"Goa Trip 2026"_s), u"photoCount"_s),
            photosBefore + kPhotos, 10000);
        card = journey::cardNamed(dashboard, u"Goa Trip 2026"_s);
        QVERIFY(card);

        // The group page lists them: "All Photos" and the new folder both count them.
        journey::click(view, card->findChild<QQuickItem *>(u"groupName"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kGroupDetail,
                                  10000);
        QObject *cluster = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cluster = clusterController(root)) != nullptr, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(folderCount(cluster, GroupFolder::kAllPhotosName.toString()),
                                  photosBefore + kPhotos, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(folderCount(cluster, kFolderName), kPhotos, 10000);
        QTest::qWait(1500); // previews load
        journey::screenshot(view, u"group-after-upload"_s);
    }

private:
    /// Signs Asha in through the phone and code steps and waits for the dashboard's groups.
    static void signIn(QQuickView &view, QQuickItem *root)
    {
        journey::enterPhoneAndCode(view, root, kAsha);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kHome, 15000);
    }

    /// The number a text starts with, of the item named `name` under `parent`; -1 without one.
    static int leadingNumber(QQuickItem *parent, const QString &name)
    {
        auto *item = parent ? parent->findChild<QQuickItem *>(name) : nullptr;
        const QString text = item ? item->property("text").toString() : QString();
        bool ok = false;
        const int number = text.section(u' ', 0, 0).toInt(&ok);
        return ok ? number : -1;
    }

    /// The group page's controller, once its page is on screen.
    static QObject *clusterController(QQuickItem *root)
    {
        const auto items = root->findChildren<QQuickItem *>();
        for (QQuickItem *item : items) {
            QObject *controller = item->property("controller").value<QObject *>();
            if (item->isVisible() && controller &&
                controller->metaObject()->className() == QByteArrayLiteral("ClusterController"))
                return controller;
        }
        return nullptr;
    }

    /// The photo count of the folder named `name` on the group page; -1 while it is not listed.
    static int folderCount(QObject *cluster, const QString &name)
    {
        const QVariantList folders = cluster->property("folders").toList();
        for (const QVariant &value : folders) {
            const auto folder = value.value<GroupFolder>();
            if (folder.name() == name)
                return folder.photoCount();
        }
        return -1;
    }

    QTemporaryDir m_data;
    QTemporaryDir m_photos;
    channels::Messenger m_messenger;
    std::shared_ptr<ChosenFolders> m_dialog;
};

QTEST_MAIN(TestUploadJourney)

#include "tst_upload_journey.moc"

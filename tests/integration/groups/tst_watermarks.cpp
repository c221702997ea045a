// The uploaders' watermark lookup against the local service: what the folder lists warm, the
// look-up's shape, what is asked again and what is not, and failures that change nothing else.
#include "controllers/cluster_controller.h"
#include "controllers/folder_photos_controller.h"
#include "services/watermark_service.h"

#include "groups_support.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

namespace {

// These ids go to the service as they stand, in row filters and page arguments, so they must match
// the users and the folder it holds.
const QString kAshaId = u"11111111-1111-4111-8111-111111111111"_s;
const QString kBenId = u"66666666-6666-4666-8666-666666666666"_s;
const QString kChloeId = u"77777777-7777-4777-8777-777777777777"_s;
const QString kFaridId = u"88888888-8888-4888-8888-888888888888"_s;
const QString kFinish = u"c0000000-0000-4000-8000-000000000011"_s;
// Has to name a picture the service really serves as a JPEG, since isJpeg() checks the fetched
// bytes.
const QString kBenLogo = u"demo/thumbs/photo-1.jpg"_s;

// Filled by capture() and emptied before each test, so a test sees just its own lines.
QStringList watermarkLines;

// A Qt message handler is a plain function and cannot carry state, hence the file-level list.
// Messages of other categories are dropped while it is installed.
void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Wrapping the category in a QByteArray compares the text; comparing two char pointers would
    // compare addresses.
    if (QByteArray(context.category) == "lumivast.watermark")
        watermarkLines << message;
}

// Writes the row directly with the service role key, so a test can change any user's watermark
// whoever is signed in. Either success status counts, with or without a body in the answer.
bool setWatermark(const QString &userId, const QJsonValue &url)
{
    const auto response = devserver::call("PATCH", u"/rest/v1/users?user_id=eq."_s + userId,
                                          {{u"watermark_url"_s, url}}, kServiceRoleKey);
    return response.status == 200 || response.status == 204;
}

PhotoModel photoBy(const QString &uploader, int n)
{
    return PhotoModel::fromJson({{u"photo_id"_s, u"p"_s + QString::number(n)},
                                 {u"group_id"_s, kMarathon},
                                 {u"uploaded_by"_s, uploader},
                                 {u"image_url"_s, u"demo/photo-1.jpg"_s}});
}

// Returns when the look-up and the image fetches have ended, so callers can check the cache at
// once without polling.
void prefetch(const QList<PhotoModel> &photos)
{
    testing::awaitBlocking(WatermarkService::prefetchForGroup(photos));
}

// Seven addresses, more than one group of fetches: four users with a watermark at the service
// (the photos' uploaders) and three known already without their image.
const QStringList kWithWatermark{kAshaId, kBenId, kChloeId, kFaridId};
// These are not users of the service. Their addresses are set by hand, so the look-up has nothing
// to find for them and only their images are missing.
const QStringList kKnownWithoutImage{u"known-1"_s, u"known-2"_s, u"known-3"_s};
// 4 + 3 = 7, which must stay above the fetch group size of 5 or the test of the limit would have
// no sixth request to watch for.
const int kSevenToFetch = int(kWithWatermark.size() + kKnownWithoutImage.size());

/// Sets the seven up; the four uploaders' photos, or none when the service refused a watermark.
QList<PhotoModel> sevenToFetch()
{
    QList<PhotoModel> photos;
    for (const QString &user : kWithWatermark) {
        if (!setWatermark(user, kBenLogo))
            return {};
        photos << photoBy(user, int(photos.size()));
    }
    // The known users get an address but no photo in the returned list, so their images arrive
    // only if prefetch also covers addresses it already knew.
    for (const QString &user : kKnownWithoutImage)
        WatermarkService::setUrlFor(user, kBenLogo);
    return photos;
}

// A JPEG starts with the bytes FF D8. An absent image gives false, so this checks presence and
// content together.
bool isJpeg(const std::optional<QByteArray> &bytes)
{
    return bytes && bytes->startsWith("\xFF\xD8");
}

} // namespace

// The watermark cache is reached through static functions and shared by all tests, so init()
// empties it and sets Ben's address again. Most tests then run a prefetch and compare three
// things: the known address, the cached image and the captured log lines.
class TestWatermarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        initServices(m_dataDir.path());
        qInstallMessageHandler(capture);
        // The lines checked here include debug output, which has to be switched on for this
        // category or the handler might not receive it.
        QLoggingCategory::setFilterRules(u"lumivast.watermark.debug=true"_s);
    }

    void init()
    {
        QVERIFY(signInFresh(kAsha));
        WatermarkService::clear();
        watermarkLines.clear();
        // Set before each test because failedFetchesKeepTheAddressOnly replaces Ben's address at
        // the service, and that change would outlast the test.
        QVERIFY(setWatermark(kBenId, kBenLogo));
    }

    void theLookUpAsksOnlyForTheGivenUsersWithAWatermark()
    {
        // Inspects the request without sending it. The values are read fully decoded, since quotes
        // and brackets may be percent-encoded in the address.
        const QUrlQuery query(
            WatermarkService::urlsQuery({kBenId, kChloeId}).toRequest().url.query());
        QCOMPARE(query.queryItemValue(u"select"_s, QUrl::FullyDecoded), u"user_id,watermark_url"_s);
        QCOMPARE(query.queryItemValue(u"user_id"_s, QUrl::FullyDecoded),
                 u"in.(\"%1\",\"%2\")"_s.arg(kBenId, kChloeId));
        QCOMPARE(query.queryItemValue(u"watermark_url"_s, QUrl::FullyDecoded), u"not.is.null"_s);
    }

    void theFolderListWarmsItsUploadersOnFirstLoadAndLoadMore()
    {
        // Farid shares the group but uploaded nothing in it: he is not looked up.
        QVERIFY(setWatermark(kFaridId, u"demo/thumbs/photo-2.jpg"_s));
        FolderPhotosController folder;
        folder.onInit(
            {{u"groupId"_s, kMarathon}, {u"folderId"_s, kFinish}, {u"folderName"_s, u"Finish"_s}});
        QTRY_VERIFY(!folder.isLoading());
        QCOMPARE(folder.error(), QString());
        QTRY_VERIFY(isJpeg(WatermarkService::imageFor(kBenId)));
        QCOMPARE(WatermarkService::urlFor(kBenId), kBenLogo);
        // A missing address for Farid, although the service has one, shows that the look-up went
        // by uploaders and not by group members.
        QCOMPARE(WatermarkService::urlFor(kFaridId), std::nullopt);
        QCOMPARE(WatermarkService::cachedImageCount(), 1);
        QVERIFY(
            watermarkLines.contains(u"[Watermark] prefetch complete: 1 cached, 1 new uploaders"_s));

        // Empties the cache so that the second page has to warm it again; otherwise Ben's image
        // from the first load would satisfy the last check.
        WatermarkService::clear();
        QVERIFY(folder.hasMore());
        testing::awaitBlocking(folder.loadMore());
        QCOMPARE(folder.photos()->count(), 80);
        QTRY_VERIFY(isJpeg(WatermarkService::imageFor(kBenId)));
    }

    void knownUploadersAreNotAskedAgain()
    {
        prefetch({photoBy(kBenId, 1), photoBy(kBenId, 2)});
        QCOMPARE(WatermarkService::urlFor(kBenId), kBenLogo);

        // Only Ben, known: no request meets the fault.
        QVERIFY(devserver::fault(
            {{u"path_prefix"_s, u"/rest/v1/users"_s}, {u"status"_s, 500}, {u"count"_s, 1}}));
        // The photo without an uploader must not cause a look-up either. The fault stays pending,
        // which proves that no request reached the users table.
        prefetch({photoBy(kBenId, 3), photoBy(u""_s, 4)});
        QCOMPARE(devserver::pendingFaults(), 1);

        // Chloe is new: the look-up runs, fails quietly and leaves what was known.
        prefetch({photoBy(kBenId, 5), photoBy(kChloeId, 6)});
        // The fault is used up, so the look-up did run for Chloe. Ben's address and image come
        // from the earlier prefetch and must survive the failure.
        QCOMPARE(devserver::pendingFaults(), 0);
        QCOMPARE(WatermarkService::urlFor(kBenId), kBenLogo);
        QVERIFY(isJpeg(WatermarkService::imageFor(kBenId)));
        QCOMPARE(WatermarkService::urlFor(kChloeId), std::nullopt);
        QVERIFY(watermarkLines.last().startsWith(u"[Watermark] prefetch error (non-fatal): "_s));
    }

    void failedFetchesKeepTheAddressOnly_data()
    {
        // A status of 0 means no fault is set: that row fails because the picture itself is
        // missing, while the other has a good address and a failing server.
        QTest::addColumn<QString>("logo");
        QTest::addColumn<int>("mediaStatus");
        QTest::newRow("server error") << kBenLogo << 500;
        QTest::newRow("missing picture") << u"watermarks/none/missing.png"_s << 0;
    }
    void failedFetchesKeepTheAddressOnly()
    {
        QFETCH(QString, logo);
        QFETCH(int, mediaStatus);
        QVERIFY(setWatermark(kBenId, logo));
        if (mediaStatus != 0)
            QVERIFY(devserver::fault(
                {{u"path_prefix"_s, u"/media/"_s}, {u"status"_s, mediaStatus}, {u"count"_s, 1}}));
        prefetch({photoBy(kBenId, 1)});
        // The look-up succeeded and only the image failed, so the address stays known and a later
        // prefetch can try the image again.
        QCOMPARE(WatermarkService::urlFor(kBenId), logo);
        QCOMPARE(WatermarkService::imageFor(kBenId), std::nullopt);
        QCOMPARE(WatermarkService::cachedImageCount(), 0);

        const QStringList failures = watermarkLines.filter(u"[Watermark] fetch failed for "_s);
        QCOMPARE(failures.size(), 1);
        // Diagnostic lines name users only in a redacted form.
        for (const QString &line : std::as_const(watermarkLines)) {
            QVERIFY2(!line.contains(kBenId), qPrintable(line));
            // The first eight characters are checked too, so an id that is merely cut short, such
            // as 66666666, does not pass as redacted.
            QVERIFY2(!line.contains(kBenId.left(8)), qPrintable(line));
        }
    }

    void everyKnownAddressWithoutAnImageIsFetched()
    {
        const QList<PhotoModel> photos = sevenToFetch();
        QVERIFY(!photos.isEmpty());
        prefetch(photos);
        QCOMPARE(WatermarkService::cachedImageCount(), kSevenToFetch);
        for (const QString &user : kWithWatermark + kKnownWithoutImage)
            QVERIFY2(isJpeg(WatermarkService::imageFor(user)), qPrintable(user));
        // Seven images but four new uploaders: the three addresses set by hand were known before
        // and do not count as new.
        QVERIFY(
            watermarkLines.contains(u"[Watermark] prefetch complete: 7 cached, 4 new uploaders"_s));
    }

    // Five images at a time: the service holds each image request, and no sixth is asked for
    // until one of the first five has answered.
    void imagesAreFetchedFiveAtATime()
    {
        const QList<PhotoModel> photos = sevenToFetch();
        QVERIFY(!photos.isEmpty());
        // Counts the image requests and holds each for 1500 ms, long enough to look at the first
        // group before any of it is answered.
        const devserver::RequestCounter fetches(u"/media/"_s, u"GET"_s, 1500);
        QVERIFY(fetches.installed());
        auto running = WatermarkService::prefetchForGroup(photos);
        // The limits fit inside the hold: at most 1000 ms here and 400 ms below make 1400, less
        // than the 1500 ms before the first answer frees a place.
        QTRY_COMPARE_WITH_TIMEOUT(fetches.seen(), WatermarkService::kFetchGroupSize, 1000);
        QTest::qWait(400); // the five are still held
        QCOMPARE(fetches.seen(), WatermarkService::kFetchGroupSize);
        testing::awaitBlocking(std::move(running));
        // Once the held requests are answered the remaining two follow, 5 + 2 = 7, with no image
        // asked for twice.
        QCOMPARE(fetches.seen(), kSevenToFetch);
        QCOMPARE(WatermarkService::cachedImageCount(), kSevenToFetch);
    }

    void settingAnAddressDropsTheCachedImage()
    {
        prefetch({photoBy(kBenId, 1)});
        QVERIFY(WatermarkService::imageFor(kBenId));

        WatermarkService::setUrlFor(kBenId, u"watermarks/ben/new.png"_s);
        QCOMPARE(WatermarkService::urlFor(kBenId), u"watermarks/ben/new.png"_s);
        // The old image belongs to the old address. If it stayed cached, the user's former
        // watermark would still be used with the new one.
        QCOMPARE(WatermarkService::imageFor(kBenId), std::nullopt);

        WatermarkService::setUrlFor(kBenId, std::nullopt);
        QCOMPARE(WatermarkService::urlFor(kBenId), std::nullopt);
    }

    void signingOutForgetsEveryWatermark()
    {
        prefetch({photoBy(kBenId, 1)});
        QVERIFY(isJpeg(WatermarkService::imageFor(kBenId)));

        // Nothing here calls clear(), so the empty cache below has to come from signing out
        // itself. The next test is not affected, because init() signs in again.
        testing::awaitBlocking(SupabaseService::instance().signOut());
        QCOMPARE(WatermarkService::urlFor(kBenId), std::nullopt);
        QCOMPARE(WatermarkService::imageFor(kBenId), std::nullopt);
        QCOMPARE(WatermarkService::cachedImageCount(), 0);
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestWatermarks)

#include "tst_watermarks.moc"

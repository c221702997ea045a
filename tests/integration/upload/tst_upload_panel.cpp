// The dashboard's upload panel against the local service: the credits it reads, the start of an
// upload with new folders, and the close rule that follows the upload engine.
#include "controllers/desktop_upload_controller.h"
#include "controllers/home_controller.h"
#include "controllers/upload_confirmation.h"
#include "devserver_support.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "services/upload_service.h"
#include "upload_support.h"

#include "await_blocking.h"
#include "shown_toasts.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Asha (upload_test::kAsha, Starter plan, 488 credits left) owns it.
const QString kGoa = u"a0000000-0000-4000-8000-000000000001"_s;

} // namespace

class TestUploadPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString newFile()
    {
        const QString path = m_dir.filePath(u"photo_%1.jpg"_s.arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(100 + m_files))
            qFatal("cannot write a test file");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(devserver::reset());
        StorageService::init(m_dir.filePath(u"store"_s));
        upload_test::signInGateway();
    }

    void init()
    {
        QVERIFY(devserver::clearFaults());
        QVERIFY(testing::dismissAllToasts());
    }

    void creditsComeFromThePlanSummary_data()
    {
        QTest::addColumn<QJsonObject>("fault"); // on get_plan_summary; empty: the real answer
        QTest::addColumn<int>("credits");
        QTest::newRow("the plan's credits") << QJsonObject() << 488;
        // The service has the last word: an unreadable summary does not block the upload.
        QTest::newRow("summary fails")
            << QJsonObject{{u"status"_s, 500}, {u"body"_s, QJsonObject{{u"message"_s, u"x"_s}}}}
            << DesktopUploadController::kUnknownCredits;
        QTest::newRow("a map without credits")
            << QJsonObject{{u"status"_s, 200}, {u"body"_s, QJsonObject{{u"plan_name"_s, u"P"_s}}}}
            << 0;
        // Credits are a whole number: a fraction does not read as a summary, so the panel's
        // failure rule applies.
        QTest::newRow("fractional credits")
            << QJsonObject{{u"status"_s, 200},
                           {u"body"_s, QJsonObject{{u"credits_remaining"_s, 7.9}}}}
            << DesktopUploadController::kUnknownCredits;
    }
    void creditsComeFromThePlanSummary()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(int, credits);
        if (!fault.isEmpty()) {
            fault.insert(u"path_prefix"_s, u"/rest/v1/rpc/get_plan_summary"_s);
            fault.insert(u"count"_s, -1);
            QVERIFY(devserver::fault(fault));
        }
        DesktopUploadController panel;
        QVERIFY(!panel.limitsLoaded());
        testing::awaitBlocking(panel.loadLimits());
        QVERIFY(panel.limitsLoaded());
        QCOMPARE(panel.creditsRemaining(), credits);
    }

    void anUnreadableSummaryStillLetsTheUploadThrough()
    {
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/rest/v1/rpc/get_plan_summary"_s},
                                  {u"count"_s, -1},
                                  {u"status"_s, 503}}));
        DesktopUploadController panel;
        panel.bucketSet().addImagesToBucket({newFile(), newFile()}, UploadBucket::kAllPhotosId);
        QSignalSpy confirm(&panel, &DesktopUploadController::confirmRequested);
        testing::awaitBlocking(panel.checkCreditsAndConfirm());
        QCOMPARE(confirm.size(), 1);
        QCOMPARE(confirm.first(),
                 (QVariantList{2, DesktopUploadController::kUnknownCredits, u"All photos"_s}));
        UploadConfirmation dialog;
        dialog.setPhotoCount(2);
        dialog.setCredits(confirm.first().at(1).toInt());
        QVERIFY(dialog.enough());
        QVERIFY(testing::shownToasts().isEmpty());
    }

    void noCreditsNoDialog()
    {
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/rest/v1/rpc/get_plan_summary"_s},
                                  {u"count"_s, -1},
                                  {u"status"_s, 200},
                                  {u"body"_s, QJsonObject{{u"credits_remaining"_s, 0}}}}));
        DesktopUploadController panel;
        panel.bucketSet().addImagesToBucket({newFile()}, UploadBucket::kAllPhotosId);
        QSignalSpy confirm(&panel, &DesktopUploadController::confirmRequested);
        testing::awaitBlocking(panel.checkCreditsAndConfirm());
        QCOMPARE(confirm.size(), 0);
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Error));
        QCOMPARE(toasts.first().message, DesktopUploadController::kNoCredits);
    }

    void aSecondFolderThatFailsEnqueuesNothing()
    {
        DesktopUploadController panel;
        panel.onInit({{u"groupId"_s, kGoa}});
        UploadBucketSet &buckets = panel.bucketSet();
        // The service refuses names over 100 characters.
        for (const QString &name : {u"Beach"_s, QString(101, u'x')}) {
            buckets.createLocalBucket(name);
            buckets.addImagesToBucket({newFile()}, buckets.activeBucketId(), false);
        }
        QSignalSpy close(&panel, &DesktopUploadController::closeRequested);
        const qsizetype before = UploadService::instance().getAllItems().size();
        QVERIFY(!testing::awaitBlocking(panel.startUploadsPerBucket()));
        QCOMPARE(UploadService::instance().getAllItems().size(), before);
        QVERIFY(!panel.isUploading());
        QCOMPARE(close.size(), 0);
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().title, u"Something went wrong"_s);
        // The first folder was made before the stop and stays on the service.
        const std::optional<QString> beach = buckets.buckets().at(1).folderId;
        QVERIFY(beach.has_value());
        const auto rows = testing::awaitBlocking(
            SupabaseService::instance().execute(SupabaseService::instance()
                                                    .from(u"group_folders"_s, u"folder_id,name"_s)
                                                    .eq(u"folder_id"_s, *beach),
                                                u"TEST_FOLDER"_s));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"name"_s).toString(), u"Beach"_s);
        QVERIFY(!buckets.buckets().at(2).folderId.has_value());
    }

    void aConfirmedUploadEnqueuesEveryBucketAndCloses()
    {
        DesktopUploadController panel;
        panel.onInit({{u"groupId"_s, kGoa}});
        UploadBucketSet &buckets = panel.bucketSet();
        const QString loose = newFile();
        buckets.addImagesToBucket({loose}, UploadBucket::kAllPhotosId, false);
        buckets.createLocalBucket(u"Sunset"_s);
        const QStringList inFolder{newFile(), newFile()};
        buckets.addImagesToBucket(inFolder, buckets.activeBucketId(), false);
        QCOMPARE(panel.destinationLabel(), u"1 folder"_s);

        QSignalSpy close(&panel, &DesktopUploadController::closeRequested);
        const qsizetype before = UploadService::instance().getAllItems().size();
        QVERIFY(testing::awaitBlocking(panel.startUploadsPerBucket()));
        const QList<UploadItemModel> items = UploadService::instance().getAllItems().mid(before);
        UploadService::instance().cancelAll();
        QCOMPARE(items.size(), 3);
        const std::optional<QString> sunset = buckets.buckets().last().folderId;
        QVERIFY(sunset.has_value());
        for (const UploadItemModel &item : items) {
            QCOMPARE(item.groupId, kGoa);
            QCOMPARE(item.folderId, item.localPath == loose ? std::nullopt : sunset);
        }
        QCOMPARE(close.size(), 1);
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Success));
        QCOMPARE(toasts.first().title, u"Upload Started"_s);
        QCOMPARE(toasts.first().message, u"3 photos queued for upload"_s);
    }

    void bucketsAreFrozenWhileTheStartRuns()
    {
        // A slow folder creation keeps the start open while the user goes on working.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/rest/v1/rpc/create_folder"_s},
                                  {u"delay_ms"_s, 1500},
                                  {u"count"_s, 1}}));
        DesktopUploadController panel;
        panel.onInit({{u"groupId"_s, kGoa}});
        UploadBucketSet &buckets = panel.bucketSet();
        buckets.createLocalBucket(u"Harbour"_s);
        buckets.addImagesToBucket({newFile(), newFile()}, buckets.activeBucketId(), false);
        const int bucketCount = int(buckets.buckets().size());
        const qsizetype before = UploadService::instance().getAllItems().size();

        // What the screen would do meanwhile: a new folder with a photo, a removal.
        bool tried = false;
        bool startingThen = false;
        int bucketsThen = 0;
        int photosThen = 0;
        QTimer::singleShot(500, this, [&] {
            startingThen = panel.isStarting() && buckets.isFrozen();
            panel.createLocalBucket(u"Late"_s);
            buckets.addImagesToBucket({newFile()}, buckets.activeBucketId(), false);
            panel.removePath(buckets.buckets().last().paths.first());
            panel.removeBucket(u"local_0"_s);
            bucketsThen = int(buckets.buckets().size());
            photosThen = panel.photoCount();
            tried = true;
        });
        QVERIFY(testing::awaitBlocking(panel.startUploadsPerBucket()));
        QVERIFY(tried);
        QVERIFY(startingThen);
        QCOMPARE(bucketsThen, bucketCount);
        QCOMPARE(photosThen, 2);

        const QList<UploadItemModel> items = UploadService::instance().getAllItems().mid(before);
        UploadService::instance().cancelAll();
        QCOMPARE(items.size(), 2);
        const std::optional<QString> harbour = buckets.buckets().last().folderId;
        QVERIFY(harbour.has_value());
        for (const UploadItemModel &item : items)
            QCOMPARE(item.folderId, harbour);
        // Thawed once the start ended.
        QVERIFY(!buckets.isFrozen());
    }

    void aStartThatCannotBeSavedIsReportedAndRetriedWithoutNewFolders()
    {
        DesktopUploadController panel;
        panel.onInit({{u"groupId"_s, kGoa}});
        UploadBucketSet &buckets = panel.bucketSet();
        buckets.createLocalBucket(u"Dunes"_s);
        buckets.addImagesToBucket({newFile(), newFile()}, buckets.activeBucketId(), false);
        const qsizetype before = UploadService::instance().getAllItems().size();
        const auto dunesFolders = [] {
            return testing::awaitBlocking(SupabaseService::instance().execute(
                                              SupabaseService::instance()
                                                  .from(u"group_folders"_s, u"folder_id"_s)
                                                  .eq(u"group_id"_s, kGoa)
                                                  .eq(u"name"_s, u"Dunes"_s),
                                              u"TEST_FOLDER"_s))
                .size();
        };

        // The local store cannot be written: a file stands where its folder was.
        const QString store = m_dir.filePath(u"store"_s);
        QVERIFY(QDir(store).removeRecursively());
        {
            QFile blocker(store);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QSignalSpy close(&panel, &DesktopUploadController::closeRequested);
        QVERIFY(!testing::awaitBlocking(panel.startUploadsPerBucket()));
        // Reported as failed, and so nothing of it runs or waits to.
        QCOMPARE(UploadService::instance().getAllItems().size(), before);
        QVERIFY(!panel.isUploading());
        QCOMPARE(close.size(), 0);
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().message, DesktopUploadController::kStartFailed);
        QCOMPARE(panel.photoCount(), 2);
        QCOMPARE(dunesFolders(), 1);

        // The store works again: the second press starts the photos into the folder made the
        // first time, without making another.
        QVERIFY(QFile::remove(store));
        QVERIFY(QDir().mkpath(store));
        QVERIFY(testing::dismissAllToasts());
        const std::optional<QString> dunes = buckets.buckets().last().folderId;
        QVERIFY(testing::awaitBlocking(panel.startUploadsPerBucket()));
        const QList<UploadItemModel> items = UploadService::instance().getAllItems().mid(before);
        UploadService::instance().cancelAll();
        QCOMPARE(items.size(), 2);
        for (const UploadItemModel &item : items)
            QCOMPARE(item.folderId, dunes);
        QCOMPARE(dunesFolders(), 1);
        QCOMPARE(close.size(), 1);
        QCOMPARE(testing::shownToasts().first().message, u"2 photos queued for upload"_s);
    }

    void closeWaitsForThisGroupsUploads()
    {
        auto reachability = std::make_unique<upload_test::FakeReachability>();
        upload_test::FakeReachability *network = reachability.get();
        network->setOnline(false); // items wait, unfinished, for as long as the test needs
        UploadService engine(std::move(reachability));

        DesktopUploadController panel;
        panel.onInit({{u"groupId"_s, kGoa}});
        panel.watchUploads(engine);
        QVERIFY(panel.canClose());

        testing::awaitBlocking(engine.startUploads(u"another group"_s, {newFile()}));
        QVERIFY(panel.canClose());
        testing::awaitBlocking(engine.startUploads(kGoa, {newFile()}));
        QVERIFY(!panel.canClose());

        // The dashboard refuses a second panel meanwhile.
        HomeController home;
        home.watchUploads(engine);
        QVERIFY(testing::dismissAllToasts());
        home.requestUpload(kGoa);
        QCOMPARE(home.uploadGroupId(), QString());
        QCOMPARE(testing::shownToasts().size(), 1);
        QCOMPARE(testing::shownToasts().first().message, u"An upload is already in progress"_s);

        engine.cancelAll();
        QVERIFY(panel.canClose());
        home.requestUpload(kGoa);
        QCOMPARE(home.uploadGroupId(), kGoa);
    }
};

QTEST_MAIN(TestUploadPanel)

#include "tst_upload_panel.moc"

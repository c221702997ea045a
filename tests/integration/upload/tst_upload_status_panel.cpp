// The floating status panel over real uploads to the local service: a finished batch reloads the
// live dashboard exactly once, a failed upload keeps the panel on "1 failed" until the user
// dismisses it, and the engine's history holds one record per batch.
#include "controllers/home_controller.h"
#include "controllers/upload_status_controller.h"
#include "controllers/upload_status_panel_controller.h"
#include "services/storage_service.h"
#include "services/upload_history.h"
#include "services/upload_service.h"
#include "services/user_groups.h"
#include "upload_support.h"

#include "await_blocking.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestUploadStatusPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_batches = 0;
    QString m_goa;

    /// `count` new photos, unknown to the service.
    QStringList newPhotos(int count)
    {
        ++m_batches;
        return upload_test::makePhotos(m_dir.filePath(u"batch_%1"_s.arg(m_batches)), count,
                                       u"p%1"_s.arg(m_batches), {240, 180});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(devserver::reset());
        StorageService::init(m_dir.filePath(u"store"_s));
        upload_test::signInGateway();
        m_goa = upload_test::groupId();
        QVERIFY(!m_goa.isEmpty());
    }

    void init()
    {
        QVERIFY(devserver::clearFaults());
        testing::awaitBlocking(StorageService::clearUploadHistory());
    }

    void aFinishedBatchReloadsTheDashboardOnce()
    {
        UploadService engine(nullptr);
        HomeController home;
        home.watchUploads(engine);
        // The dashboard's subscription to the groups' owner, without its first load.
        connect(&UserGroups::instance(), &UserGroups::groupsChanged, &home,
                [&home] { home.refreshGroups().detach(); });
        UploadStatusPanelController panel(engine);
        panel.onInit();
        QSignalSpy settled(&home, &HomeController::groupsSettled);
        const devserver::RequestCounter groupReads(u"/rest/v1/groups"_s);
        const devserver::RequestCounter planReads(u"/rest/v1/rpc/get_plan_summary"_s, u"POST"_s);
        QVERIFY(groupReads.installed() && planReads.installed());
        QCOMPARE(groupReads.seen(), 0);

        const QStringList photos = newPhotos(3);
        testing::awaitBlocking(engine.startUploads(m_goa, photos));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished(), 60000);
        QCOMPARE(panel.completed(), 3);
        QCOMPARE(panel.failed(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, 10000);
        QCOMPARE(groupReads.seen(), 1);
        // ...and the plan summary, once: the quiet reload reads it after the groups.
        QTest::qWait(300);
        QCOMPARE(planReads.seen(), 1);
        // The reload read the groups: the dashboard lists the group again.
        const auto goa =
            std::find_if(home.groups().cbegin(), home.groups().cend(),
                         [this](const auto &group) { return group.groupId() == m_goa; });
        QVERIFY(goa != home.groups().cend());
        // Further events of the same finished batch, and its dismissal, reload nothing more.
        for (int i = 0; i < 3; ++i)
            Q_EMIT engine.statusStream();
        QTRY_COMPARE_WITH_TIMEOUT(engine.itemCount(), 0,
                                  UploadStatusPanelController::kAutoDismissMs + 3000);
        QTest::qWait(300);
        QCOMPARE(settled.size(), 1);
        QCOMPARE(groupReads.seen(), 1);
        QCOMPARE(planReads.seen(), 1);
        panel.onClose();
    }

    void aRetryWaitIsNoRestoredQueue()
    {
        // A transient refusal with nothing else running: the item waits for its retry, which
        // is not the state of photos left by an earlier run.
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"status"_s, 503},
                                  {u"headers"_s, QJsonObject{{u"Retry-After"_s, u"4"_s}}},
                                  {u"count"_s, 1}}));
        UploadService engine(nullptr);
        UploadStatusPanelController panel(engine);
        panel.onInit();
        testing::awaitBlocking(engine.startUploads(m_goa, newPhotos(1)));
        QTRY_VERIFY_WITH_TIMEOUT(engine.isWaitingToRetry() && engine.activeCount() == 0, 20000);
        QVERIFY(!panel.isRecovery());
        QCOMPARE(int(panel.summary()), int(UploadStatusPanelController::Summary::Uploading));
        QCOMPARE(panel.summaryText(), u"0/1 photo"_s);
        QVERIFY(panel.isUploading());
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished(), 30000);
        QCOMPARE(panel.completed(), 1);
        panel.onClose();
    }

    void offlineIsShownEverywhere()
    {
        auto reachability = std::make_unique<upload_test::FakeReachability>();
        upload_test::FakeReachability *network = reachability.get();
        network->setOnline(false);
        UploadService engine(std::move(reachability));
        UploadStatusPanelController panel(engine);
        panel.onInit();
        UploadStatusController pipeline(engine);
        pipeline.onInit();
        HomeController home;
        home.watchUploads(engine);

        testing::awaitBlocking(engine.startUploads(m_goa, newPhotos(2)));
        QVERIFY(panel.isWaitingForNetwork());
        QCOMPARE(panel.summaryText(), UploadStatusPanelController::kWaitingForNetwork);
        QCOMPARE(panel.summaryDetail(), u"0/2 photos"_s);
        QVERIFY(panel.announcement().startsWith(u"Waiting for network"_s));
        QVERIFY(pipeline.isWaitingForNetwork());
        QCOMPARE(home.groupList()->uploadTarget(), m_goa);
        QVERIFY(home.groupList()->uploadWaitingForNetwork());

        network->setOnline(true);
        QVERIFY(!panel.isWaitingForNetwork());
        QVERIFY(!pipeline.isWaitingForNetwork());
        QVERIFY(!home.groupList()->uploadWaitingForNetwork());
        QCOMPARE(panel.summaryText(), u"0/2 photos"_s);
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished(), 60000);
        panel.onClose();
        pipeline.onClose();
    }

    void aFailedUploadStaysUntilDismissed()
    {
        UploadService engine(nullptr);
        HomeController home;
        home.watchUploads(engine);
        UploadStatusPanelController panel(engine);
        panel.onInit();
        QSignalSpy settled(&home, &HomeController::groupsSettled);
        // The service refuses the first registration for good (no automatic retry).
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/photo-create"_s},
                                  {u"status"_s, 403},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"Forbidden"_s}}},
                                  {u"count"_s, 1}}));

        testing::awaitBlocking(engine.startUploads(m_goa, newPhotos(3)));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished(), 60000);
        QCOMPARE(devserver::pendingFaults(), 0);
        QCOMPARE(panel.completed(), 2);
        QCOMPARE(panel.failed(), 1);
        QCOMPARE(panel.summaryText(), u"2 completed"_s);
        QCOMPARE(panel.summaryDetail(), u"1 failed"_s);
        QCOMPARE(int(panel.summary()),
                 int(UploadStatusPanelController::Summary::FinishedWithFailures));
        QCOMPARE(panel.failedItems()->rowCount(), 1);

        // Well past the automatic dismissal the batch is still listed, and nothing reloaded.
        QTest::qWait(UploadStatusPanelController::kAutoDismissMs + 1000);
        QVERIFY(panel.isVisible());
        QCOMPARE(engine.itemCount(), 3);
        QCOMPARE(panel.summaryDetail(), u"1 failed"_s);
        QCOMPARE(settled.size(), 0);

        panel.dismissAll();
        QCOMPARE(engine.itemCount(), 0);
        QCOMPARE(panel.total(), 0);
        QCOMPARE(int(panel.summary()), int(UploadStatusPanelController::Summary::History));
        panel.onClose();
    }

    void theHistoryHoldsOneRecordPerBatch()
    {
        UploadService engine(nullptr);
        // Two views show the history; only the engine writes it.
        UploadStatusPanelController panel(engine);
        panel.onInit();
        UploadStatusController screen(engine);
        screen.onInit();
        const auto recorded = [this] {
            QStringList lines;
            for (const auto &record : UploadHistory::records()) {
                lines << u"%1 %2: %3 done, %4 skipped, %5 failed of %6"_s
                             .arg(record.groupId() == m_goa ? u"goa"_s : record.groupId(),
                                  record.groupName())
                             .arg(record.completedCount())
                             .arg(record.duplicateCount())
                             .arg(record.failedCount())
                             .arg(record.totalCount());
            }
            return lines;
        };

        // The first batch: the service refuses one registration for good.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/photo-create"_s},
                                  {u"status"_s, 403},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"Forbidden"_s}}},
                                  {u"count"_s, 1}}));
        testing::awaitBlocking(
            engine.startUploads(m_goa, newPhotos(3), std::nullopt, upload_test::kGroupName));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished(), 60000);
        QCOMPARE(panel.failed(), 1);
        QCOMPARE(recorded(), QStringList{u"goa Goa Trip 2026: 2 done, 0 skipped, 1 failed of 3"_s});
        QCOMPARE(panel.history()->rowCount(), 1);
        QCOMPARE(screen.history()->rowCount(), 1);

        // The user retries it and it goes through: the batch's one record says so.
        panel.retryAll();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished() && panel.failed() == 0, 60000);
        QCOMPARE(recorded(), QStringList{u"goa Goa Trip 2026: 3 done, 0 skipped, 0 failed of 3"_s});

        // A second batch while the first is still listed. Object storage fails once on the
        // way; the automatic retry gets the photo through.
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"status"_s, 503},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"injected"_s}}},
                                  {u"count"_s, 1}}));
        testing::awaitBlocking(
            engine.startUploads(m_goa, newPhotos(2), std::nullopt, upload_test::kGroupName));
        QCOMPARE(engine.itemCount(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished(), 60000);
        QCOMPARE(devserver::pendingFaults(), 0);
        QCOMPARE(panel.completed(), 5);
        QCOMPARE(recorded(),
                 (QStringList{u"goa Goa Trip 2026: 3 done, 0 skipped, 0 failed of 3"_s,
                              u"goa Goa Trip 2026: 2 done, 0 skipped, 0 failed of 2"_s}));
        QCOMPARE(panel.history()->rowCount(), 2);
        QCOMPARE(screen.history()->rowCount(), 2);

        // The batches' dismissal and further events record nothing more.
        Q_EMIT engine.statusStream();
        QTRY_COMPARE_WITH_TIMEOUT(engine.itemCount(), 0,
                                  UploadStatusPanelController::kAutoDismissMs + 3000);
        QCOMPARE(UploadHistory::records().size(), 2);
        panel.onClose();
        screen.onClose();
    }
};

QTEST_MAIN(TestUploadStatusPanel)

#include "tst_upload_status_panel.moc"

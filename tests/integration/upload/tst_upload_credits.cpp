// The photo upload screen's credit check against the plan summary of the local service.
#include "controllers/photo_upload_controller.h"
#include "devserver_support.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "services/upload_service.h"
#include "upload_support.h"

#include "await_blocking.h"
#include "shown_toasts.h"

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Asha (upload_test::kAsha, Starter plan, 488 credits left) owns it.
const QString kGoa = u"a0000000-0000-4000-8000-000000000001"_s;
const QString kLimitReached =
    u"Your plan's upload limit has been reached. Upgrade your plan to continue uploading."_s;

} // namespace

class TestUploadCredits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_photo;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(devserver::reset());
        StorageService::init(m_dir.filePath(u"store"_s));
        upload_test::signInGateway();
        m_photo = m_dir.filePath(u"a.jpg"_s);
        QFile file(m_photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(100));
    }

    void init()
    {
        QVERIFY(devserver::clearFaults());
        QVERIFY(testing::dismissAllToasts());
    }

    void confirmChecksTheCredits_data()
    {
        QTest::addColumn<QJsonObject>("fault");  // on get_plan_summary; empty: the real answer
        QTest::addColumn<int>("summaryCredits"); // -1: no summary dialog
        QTest::addColumn<QString>("toastTitle");
        QTest::addColumn<QString>("toast");
        QTest::newRow("credits left") << QJsonObject() << 488 << QString() << QString();
        QTest::newRow("none left")
            << QJsonObject{{u"status"_s, 200},
                           {u"body"_s, QJsonObject{{u"plan_name"_s, u"Free Plan"_s},
                                                   {u"credits_remaining"_s, 0},
                                                   {u"credits_total"_s, 50}}}}
            << -1 << QString() << kLimitReached;
        QTest::newRow("summary unreadable")
            << QJsonObject{{u"status"_s, 500}, {u"body"_s, QJsonObject{{u"message"_s, u"x"_s}}}}
            << -1 << u"Error"_s << u"Something went wrong"_s;
        // The plan owner reads no summary from it: the screen's failure path.
        QTest::newRow("not a map") << QJsonObject{{u"status"_s, 200}, {u"body"_s, u"oops"_s}} << -1
                                   << u"Error"_s << u"Something went wrong"_s;
    }
    void confirmChecksTheCredits()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(int, summaryCredits);
        QFETCH(QString, toastTitle);
        QFETCH(QString, toast);
        if (!fault.isEmpty()) {
            fault.insert(u"path_prefix"_s, u"/rest/v1/rpc/get_plan_summary"_s);
            fault.insert(u"count"_s, -1);
            QVERIFY(devserver::fault(fault));
        }
        PhotoUploadController controller;
        controller.onInit({{u"groupId"_s, u"g1"_s}, {u"initialPaths"_s, QStringList{m_photo}}});
        QTRY_COMPARE(controller.selectedPaths().size(), 1);
        QSignalSpy summary(&controller, &PhotoUploadController::uploadSummaryRequested);
        testing::awaitBlocking(controller.checkCreditsAndConfirm());
        const auto toasts = testing::shownToasts();
        if (summaryCredits >= 0) {
            QCOMPARE(summary.size(), 1);
            QCOMPARE(summary.first(), (QVariantList{1, summaryCredits}));
            QVERIFY(toasts.isEmpty());
            return;
        }
        QCOMPARE(summary.size(), 0);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Error));
        QCOMPARE(toasts.first().title, toastTitle);
        QCOMPARE(toasts.first().message, toast);
    }

    void aFolderThatCannotBeCreatedCancelsTheWholeStart()
    {
        PhotoUploadController controller;
        controller.onInit({{u"groupId"_s, kGoa}, {u"initialPaths"_s, QStringList{m_photo}}});
        QTRY_COMPARE(controller.selectedPaths().size(), 1);
        UploadBucketSet &buckets = controller.bucketSet();
        for (const QString &name : {u"First"_s, QString(101, u'x'), u"Third"_s}) {
            buckets.createLocalBucket(name);
            const QString photo = m_dir.filePath(name.left(10) + u".jpg"_s);
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly));
            buckets.addImagesToBucket({photo}, buckets.activeBucketId(), false);
        }
        const qsizetype before = UploadService::instance().getAllItems().size();
        testing::awaitBlocking(controller.startUploadsPerBucket());
        // The service refuses the 101-character name: nothing is enqueued, the screen stays.
        QCOMPARE(UploadService::instance().getAllItems().size(), before);
        QVERIFY(!controller.uploadStarted());
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().title, u"Something went wrong"_s);
        // The first folder was created before the stop and stays on the service.
        QVERIFY(buckets.buckets().at(1).folderId.has_value());
        QVERIFY(!buckets.buckets().at(2).folderId.has_value());
    }

    void pickingIsRefusedWithoutCredits()
    {
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/rest/v1/rpc/get_plan_summary"_s},
                                  {u"count"_s, -1},
                                  {u"status"_s, 200},
                                  {u"body"_s, QJsonObject{{u"credits_remaining"_s, 0}}}}));
        PhotoUploadController controller;
        QVERIFY(testing::awaitBlocking(controller.fetchLimits()));
        QVERIFY(controller.limitsLoaded());
        testing::awaitBlocking(controller.pickAndAddImages());
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().message, kLimitReached);
    }
};

QTEST_MAIN(TestUploadCredits)

#include "tst_upload_credits.moc"

// The group page's "Upload Photo" against the local service: who may start, the credit check
// that leads to the out-of-photos dialog or the action sheet, and the upload screen it opens.
#include "controllers/cluster_controller.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/group_photos.h"

#include "groups_support.h"
#include "shown_toasts.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

class TestGroupUpload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        initServices(m_dataDir.path());
    }

    void init()
    {
        Navigator::instance().replaceAll(AppPages::kHome);
        QVERIFY(testing::dismissAllToasts());
    }

    void uploadPhotosChecksTheCredits_data()
    {
        QTest::addColumn<QJsonObject>("summary"); // the plan summary's answer; empty: the seed's
        QTest::addColumn<bool>("sheet");          // else the out-of-photos dialog
        QTest::addColumn<int>("outOfPhotos");     // the credits that dialog shows
        QTest::newRow("credits left") << QJsonObject() << true << 0;
        QTest::newRow("none left")
            << QJsonObject{{u"status"_s, 200},
                           {u"body"_s, QJsonObject{{u"credits_remaining"_s, 0}}}}
            << false << 0;
        QTest::newRow("overdrawn")
            << QJsonObject{{u"status"_s, 200},
                           {u"body"_s, QJsonObject{{u"credits_remaining"_s, -2}}}}
            << false << -2;
        // A failed check lets the upload go on: the service refuses what it must.
        QTest::newRow("summary fails") << QJsonObject{{u"status"_s, 500}} << true << 0;
    }
    void uploadPhotosChecksTheCredits()
    {
        QFETCH(QJsonObject, summary);
        QFETCH(bool, sheet);
        QFETCH(int, outOfPhotos);
        QVERIFY(signInFresh(kAsha));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        if (!summary.isEmpty()) {
            summary.insert(u"path_prefix"_s, u"/rest/v1/rpc/get_plan_summary"_s);
            summary.insert(u"count"_s, -1);
            QVERIFY(devserver::fault(summary));
        }
        QSignalSpy sheets(&cluster, &ClusterController::uploadSheetRequested);
        QSignalSpy dialog(&cluster, &ClusterController::outOfPhotosRequested);
        testing::awaitBlocking(cluster.startUpload());
        QVERIFY(devserver::clearFaults());
        QCOMPARE(sheets.size(), sheet ? 1 : 0);
        QCOMPARE(dialog.size(), sheet ? 0 : 1);
        if (!sheet)
            QCOMPARE(dialog.first().first().toInt(), outOfPhotos);
        QVERIFY(testing::shownToasts().isEmpty());
    }

    void onlyTheOwnerStartsAnUpload()
    {
        QVERIFY(signInFresh(kBen)); // full access to Goa, not its owner
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        QSignalSpy sheet(&cluster, &ClusterController::uploadSheetRequested);
        testing::awaitBlocking(cluster.startUpload());
        QCOMPARE(sheet.size(), 0);
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().message, u"Only the group owner can upload photos"_s);
    }

    void choosePhotosOpensTheUploadScreenOnItsPicker()
    {
        QVERIFY(signInFresh(kAsha));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.group());
        cluster.chooseUploadSource(u"choosePhotos"_s);
        QCOMPARE(Navigator::instance().currentRoute(), AppPages::kPhotoUpload);
        const QVariantMap arguments = Navigator::instance().currentArguments();
        QCOMPARE(arguments.value(u"groupId"_s).toString(), kGoa);
        QCOMPARE(arguments.value(u"autoPickOnInit"_s).toBool(), true);
        QCOMPARE(arguments.value(u"initialImagePaths"_s).toStringList(), QStringList());
        QCOMPARE(arguments.value(u"group"_s).value<GroupModel>().groupId(), kGoa);
        // The upload screen announces the uploads it started; the group page reloads its
        // sections, the folders among them (new ones may have been made).
        QSignalSpy changed(&cluster, &ClusterController::changed);
        Navigator::instance().pop();
        GroupPhotos::instance().announcePhotos(kGoa);
        QTRY_VERIFY(changed.size() >= 2 && !cluster.foldersLoading());
    }
};

QTEST_MAIN(TestGroupUpload)

#include "tst_group_upload_start.moc"

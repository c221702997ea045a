// The group page following real uploads through the upload engine on the local service.
#include "controllers/cluster_controller.h"
#include "services/network_reachability.h"
#include "services/upload_service.h"

#include "groups_support.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

namespace {

const QString kAllPhotos = u"__all_photos__"_s;

int folderCount(const ClusterController &cluster, const QString &folderId)
{
    for (const GroupFolder &folder : cluster.folders()) {
        if (folder.folderId() == folderId)
            return folder.photoCount();
    }
    return -1;
}

/// Counts the folder reloads (a section reload always comes with one for a full member).
class ReloadCounter final
{
public:
    explicit ReloadCounter(ClusterController &cluster)
    {
        QObject::connect(&cluster, &ClusterController::changed, &m_context, [this, &cluster] {
            if (cluster.foldersLoading() && !m_loading)
                ++m_count;
            m_loading = cluster.foldersLoading();
        });
    }
    [[nodiscard]] int count() const { return m_count; }

private:
    QObject m_context;
    bool m_loading = false;
    int m_count = 0;
};

} // namespace

class TestGroupUploads : public QObject
{
    Q_OBJECT

    /// A small JPEG that no other upload of this run has sent.
    QString newPhoto()
    {
        static int made = 0;
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((made * 47) % 360, 160, 60 + made % 150));
        const QString path = m_dataDir.filePath(u"photo-%1.jpg"_s.arg(made++));
        return image.save(path, "JPEG", 88) ? path : QString();
    }

    /// Starts one upload and waits until the engine has ended it.
    void upload(UploadService &engine, const QString &groupId,
                std::optional<QString> folderId = std::nullopt)
    {
        const QString photo = newPhoto();
        QVERIFY(!photo.isEmpty());
        testing::awaitBlocking(engine.startUploads(groupId, {photo}, std::move(folderId)));
        QTRY_VERIFY_WITH_TIMEOUT(!engine.isUploading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(engine.activeCount() == 0, 60000);
        QCOMPARE(engine.getAllItems().last().status, UploadStatus::Completed);
    }

    /// Goa's page body, loaded.
    static void openGoa(ClusterController &cluster)
    {
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY_WITH_TIMEOUT(!cluster.isLoading() && !cluster.foldersLoading(), 15000);
        QCOMPARE(cluster.error(), QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        initServices(m_dataDir.path());
    }

    void cleanup() { QVERIFY(devserver::clearFaults()); }

    void theSectionsReloadOnceWhenItsUploadCompletes()
    {
        QVERIFY(signInFresh(kAsha));
        auto cluster = std::make_unique<ClusterController>();
        openGoa(*cluster);
        QVERIFY(cluster->canSeeHidden());
        const int beach = folderCount(*cluster, kBeach);
        const int all = folderCount(*cluster, kAllPhotos);
        QVERIFY(beach >= 0 && all >= 0);

        UploadService engine(nullptr);
        cluster->watchUploads(engine);
        const ReloadCounter reloads(*cluster);
        QSignalSpy engineEvents(&engine, &UploadService::statusStream);
        QSignalSpy buttonEvents(cluster.get(), &ClusterController::uploadProgressChanged);
        bool sawUploading = false;
        connect(cluster.get(), &ClusterController::uploadProgressChanged, this,
                [&] { sawUploading = sawUploading || cluster->isUploading(); });
        // Slow object storage: the item passes through several steps, each an event.
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"delay_ms"_s, 500},
                                  {u"count"_s, -1}}));

        upload(engine, kGoa, kBeach);
        QVERIFY(sawUploading);
        QVERIFY(!cluster->isUploading());
        QVERIFY2(engineEvents.count() >= 4, qPrintable(QString::number(engineEvents.count())));
        // The button follows every event; the sections only the completion.
        QCOMPARE(buttonEvents.count(), engineEvents.count());
        QTRY_COMPARE_WITH_TIMEOUT(folderCount(*cluster, kBeach), beach + 1, 10000);
        QCOMPARE(folderCount(*cluster, kAllPhotos), all + 1);
        QTRY_VERIFY(!cluster->foldersLoading());
        QCOMPARE(reloads.count(), 1);
        QTest::qWait(2 * ClusterController::kUploadReloadDelayMs);
        QCOMPARE(reloads.count(), 1);
    }

    void onlyNewCompletionsOfThisGroupReload()
    {
        QVERIFY(signInFresh(kAsha));
        UploadService engine(nullptr);
        // Completed before the page opened: its first load already holds it.
        upload(engine, kGoa);

        auto cluster = std::make_unique<ClusterController>();
        openGoa(*cluster);
        cluster->watchUploads(engine);
        const ReloadCounter reloads(*cluster);
        QSignalSpy buttonEvents(cluster.get(), &ClusterController::uploadProgressChanged);

        // Another group's upload moves the button, never the sections.
        upload(engine, kDiwali);
        QVERIFY(buttonEvents.count() > 0);
        QTest::qWait(2 * ClusterController::kUploadReloadDelayMs);
        QCOMPARE(reloads.count(), 0);

        // A closed page follows nothing.
        cluster->onClose();
        buttonEvents.clear();
        upload(engine, kGoa);
        QTest::qWait(2 * ClusterController::kUploadReloadDelayMs);
        QCOMPARE(buttonEvents.count(), 0);
        QCOMPARE(reloads.count(), 0);
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestGroupUploads)

#include "tst_group_uploads.moc"

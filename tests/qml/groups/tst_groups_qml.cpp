#include "controllers/cluster_controller.h"
#include "controllers/full_screen_viewer_controller.h"
#include "routes/navigator.h"
#include "services/group_photos.h"
#include "services/media_image_provider.h"
#include "theme/theme_assets.h"

#include "groups_support.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

/// Viewers on Asha's Goa group (she owns it), for the QML cases.
class ViewerTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// Goa's photos as every list shows them, repeated to `count` pages; the group page's
    /// controller performs the actions when `withActions`.
    Q_INVOKABLE FullScreenViewerController *makeViewer(int count, int initialIndex,
                                                       bool withActions)
    {
        auto call =
            GroupPhotos::folderPage(kGoa, u"__all_photos__"_s, 40, 0, supabase::CancelToken());
        const QList<PhotoModel> goa = testing::awaitBlocking(std::move(call));
        FullScreenViewerController::Inputs inputs;
        for (int n = 0; n < count && !goa.isEmpty(); ++n) {
            const PhotoModel &photo = goa.at(n % goa.size());
            inputs.photos.append(photo);
            inputs.imageUrls.append(photo.imageUrl());
            inputs.thumbnailUrls.append(photo.thumbOrImageUrl());
        }
        inputs.initialIndex = initialIndex;
        if (withActions) {
            inputs.groupId = kGoa;
            inputs.canHidePhotos = cluster()->canHidePhotos();
        }
        return new FullScreenViewerController(std::move(inputs), this);
    }

    /// Seed data again, Asha signed in, and a loaded group page controller.
    Q_INVOKABLE bool reset()
    {
        delete m_cluster;
        if (!signInFresh(kAsha, u"face-asha"_s))
            return false;
        m_cluster = new ClusterController(this);
        m_cluster->onInit({{u"groupId"_s, kGoa}});
        QElapsedTimer waited;
        waited.start();
        while ((m_cluster->isLoading() || !m_cluster->member()) && waited.elapsed() < 10000)
            QTest::qWait(20);
        return m_cluster->member().has_value();
    }

    Q_INVOKABLE int deletedCount()
    {
        auto call = GroupPhotos::sectionPage(kGoa, GroupSection::deletedPhotos, 40, 0,
                                             supabase::CancelToken());
        return int(testing::awaitBlocking(std::move(call)).size());
    }

    ClusterController *cluster() const { return m_cluster; }

private:
    QPointer<ClusterController> m_cluster;
};

/// The journey's screenshots and a picture the service cannot deliver.
class JourneyTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// Where the journey saves its screenshots; empty: none are taken.
    Q_INVOKABLE QString screenshotDir() const
    {
        return qEnvironmentVariable("LUMIVAST_SCREENSHOT_DIR");
    }

    /// Points Goa's unmatched photo at a thumbnail that does not exist.
    Q_INVOKABLE bool breakOnePicture() const
    {
        const auto response = devserver::call(
            "PATCH", u"/rest/v1/photos?photo_id=eq."_s + goaPhoto(2),
            {{u"thumb_url"_s, u"demo/thumbs/missing-picture.jpg"_s}}, kServiceRoleKey);
        return response.status == 200 || response.status == 204;
    }

    /// Broken-picture boxes shown under `root`.
    Q_INVOKABLE int brokenPictures(QQuickItem *root) const
    {
        int shown = 0;
        for (const QQuickItem *box : itemsNamed(root, u"brokenPicture"_s))
            shown += box->isVisible() ? 1 : 0;
        return shown;
    }

    /// Pictures under `root` that have loaded.
    Q_INVOKABLE int readyPictures(QQuickItem *root) const
    {
        int ready = 0;
        for (const QQuickItem *picture : itemsNamed(root, u"picture"_s))
            ready += picture->property("status").toInt() == 1 ? 1 : 0;
        return ready;
    }

private:
    /// Views place their delegates in the item tree only, so the QObject tree does not find them.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        const auto children = root->childItems();
        for (QQuickItem *child : children) {
            if (child->objectName() == name)
                found.append(child);
            found.append(itemsNamed(child, name));
        }
        return found;
    }
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        ThemeAssets::loadFonts();
        initServices(m_dataDir.path());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(u"qrc:/"_s);
        MediaImageProvider::install(engine);
        engine->rootContext()->setContextProperty(u"ViewerTest"_s, &m_support);
        engine->rootContext()->setContextProperty(u"JourneyTest"_s, &m_journey);
    }

private:
    QTemporaryDir m_dataDir;
    ViewerTestSupport m_support;
    JourneyTestSupport m_journey;
};

QUICK_TEST_MAIN_WITH_SETUP(groups, Setup)

#include "tst_groups_qml.moc"

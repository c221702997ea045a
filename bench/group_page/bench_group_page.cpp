// The group page and the viewer on the demo group "City Marathon 2026" (2,000 photos), as Asha (a
// full member with a selfie), against plain Qt Quick peers over the same files:
//
//   open: from loading the group page's body (ClusterView) to the first frame that shows its
//         first pictures (the six "My Photos" cards); the peer asks the same procedure with
//         XMLHttpRequest and shows six plain Images of the same files (PeerPages.qml, "open").
//   page: the full-screen viewer over the group's first 140 photos, paged through 100 of them
//         with the right-arrow key held (auto-repeat every 33 ms); the first pass fills the
//         caches, the second, from the start again, is measured. The peer is a plain ListView
//         pager of asynchronous Images of the same files (PeerPages.qml, "page").
//
// Each run is a fresh process (this program with --side), in ABBA order, so that resident memory
// is the side's own. A 1 ms precise timer on the UI thread measures its longest stall (wall and
// UI-thread CPU time); resident memory is sampled every 50 ms. Needs the local service with its
// demo data; see bench/README.md.
#include "config/app_settings.h"
#include "controllers/full_screen_viewer_controller.h"
#include "main/app_runtime.h"
#include "main/app_startup.h"
#include "services/group_photos.h"
#include "services/image_cache.h"
#include "services/media_image_provider.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "theme/theme_assets.h"

#include "await_blocking.h"
#include "devserver_client.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAsha = u"+15555550101"_s;
const QString kMarathon = u"a0000000-0000-4000-8000-000000000010"_s;
constexpr int kViewerPhotos = 140;
constexpr int kPagedPhotos = 100;
constexpr int kRepeatMs = 33;
constexpr int kFirstPictures = 6;

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// A "VmRSS" or "VmHWM" figure of this process, in MiB.
double memoryMb(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

/// The longest gap between ticks of a 1 ms timer on the UI thread: its wall time and the UI
/// thread's CPU time within it; and the most resident memory seen.
class Meter final : public QObject
{
public:
    void start()
    {
        m_clock.start();
        m_lastWall = 0;
        m_lastCpu = threadCpuNs();
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        connect(&m_ticks, &QTimer::timeout, this, [this] {
            const qint64 wall = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            m_wallNs = qMax(m_wallNs, wall - m_lastWall);
            m_cpuNs = qMax(m_cpuNs, cpu - m_lastCpu);
            m_over50 += cpu - m_lastCpu > 50'000'000 ? 1 : 0;
            m_lastWall = wall;
            m_lastCpu = cpu;
        });
        m_memory.setInterval(50);
        connect(&m_memory, &QTimer::timeout, this,
                [this] { m_rssMb = qMax(m_rssMb, memoryMb("VmRSS")); });
        m_ticks.start();
        m_memory.start();
    }
    void stop()
    {
        m_ticks.stop();
        m_memory.stop();
    }
    [[nodiscard]] QJsonObject figures() const
    {
        return {{u"stall_wall_ms"_s, double(m_wallNs) / 1e6},
                {u"stall_cpu_ms"_s, double(m_cpuNs) / 1e6},
                {u"cpu_stalls_over_50"_s, m_over50},
                {u"rss_max_mb"_s, m_rssMb}};
    }

private:
    QTimer m_ticks;
    QTimer m_memory;
    QElapsedTimer m_clock;
    qint64 m_lastWall = 0;
    qint64 m_lastCpu = 0;
    qint64 m_wallNs = 0;
    qint64 m_cpuNs = 0;
    int m_over50 = 0;
    double m_rssMb = 0;
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_group_page: %s\n", what);
    std::exit(1);
}

/// Items named `name` under `root` whose "status" is Image.Ready.
int readyItems(QQuickItem *root, const QString &name)
{
    int ready = 0;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name && child->property("status").toInt() == 1 &&
            child->isVisible())
            ++ready;
        ready += readyItems(child, name);
    }
    return ready;
}

/// Waits for the first frame swapped after `done` holds; false on time-out.
bool waitForFrameAfter(QQuickView &view, const std::function<bool()> &done, int timeoutMs)
{
    if (!QTest::qWaitFor(done, timeoutMs))
        return false;
    bool swapped = false;
    auto connection = QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; }, Qt::QueuedConnection);
    view.update();
    const bool shown = QTest::qWaitFor([&] { return swapped; }, timeoutMs);
    QObject::disconnect(connection);
    return shown;
}

void sendKey(QQuickView &view, QEvent::Type type, int key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QGuiApplication::sendEvent(&view, &event);
}

/// Holds the right-arrow key down until `index` reports `count`, at the desktop's repeat rate.
bool holdRight(QQuickView &view, const std::function<int()> &index, int count)
{
    QTimer repeat;
    repeat.setTimerType(Qt::PreciseTimer);
    repeat.setInterval(kRepeatMs);
    bool first = true;
    QObject::connect(&repeat, &QTimer::timeout, &view, [&] {
        sendKey(view, QEvent::KeyPress, Qt::Key_Right, !first);
        first = false;
    });
    repeat.start();
    const bool reached = QTest::qWaitFor([&] { return index() >= count; }, 120000);
    repeat.stop();
    sendKey(view, QEvent::KeyRelease, Qt::Key_Right, false);
    return reached;
}

QList<PhotoModel> marathonPhotos()
{
    auto call = GroupPhotos::folderPage(kMarathon, u"__all_photos__"_s, kViewerPhotos, 0,
                                        supabase::CancelToken());
    QList<PhotoModel> photos = testing::awaitBlocking(std::move(call));
    if (photos.size() < kPagedPhotos + 1)
        fail("the demo group has too few photos");
    return photos;
}

QJsonObject runOpen(QQuickView &view, bool peer, const QString &objects)
{
    Meter meter;
    QElapsedTimer clock;
    if (peer) {
        const auto session = SupabaseService::instance().client().auth().currentSession();
        view.setInitialProperties({{u"scenario"_s, u"open"_s},
                                   {u"objects"_s, objects},
                                   {u"endpoint"_s, AppSettings::instance().backendUrl()},
                                   {u"apiKey"_s, AppSettings::instance().anonKey()},
                                   {u"bearer"_s, session ? session->accessToken() : QString()},
                                   {u"groupId"_s, kMarathon}});
    } else {
        view.setInitialProperties({{u"groupId"_s, kMarathon}});
    }
    meter.start();
    clock.start();
    view.setSource(peer ? QUrl::fromLocalFile(QStringLiteral(BENCH_PEER_QML))
                        : QUrl(u"qrc:/Lumivast/views/group/ClusterView.qml"_s));
    if (!view.rootObject())
        fail("the page did not load");
    const QString name = peer ? u"peerPicture"_s : u"picture"_s;
    if (!waitForFrameAfter(
            view, [&] { return readyItems(view.rootObject(), name) >= kFirstPictures; }, 60000))
        fail("the first pictures never showed");
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    meter.stop();
    QJsonObject out = meter.figures();
    out.insert(u"ms"_s, ms);
    return out;
}

QJsonObject runPage(QQuickView &view, bool peer, const QString &objects)
{
    const QList<PhotoModel> photos = marathonPhotos();
    QStringList files;
    FullScreenViewerController::Inputs inputs;
    for (const PhotoModel &photo : photos) {
        files << u"file://"_s + objects + u'/' + photo.imageUrl();
        inputs.imageUrls << photo.imageUrl();
        inputs.thumbnailUrls << photo.thumbOrImageUrl();
    }
    inputs.photos = photos;
    auto *viewer = new FullScreenViewerController(std::move(inputs), &view);
    if (peer)
        view.setInitialProperties(
            {{u"scenario"_s, u"page"_s}, {u"objects"_s, objects}, {u"files"_s, files}});
    else
        view.setInitialProperties({{u"viewer"_s, QVariant::fromValue(viewer)}});
    view.setSource(peer ? QUrl::fromLocalFile(QStringLiteral(BENCH_PEER_QML))
                        : QUrl(u"qrc:/Lumivast/views/photo/FullScreenViewer.qml"_s));
    QQuickItem *root = view.rootObject();
    if (!root)
        fail("the viewer did not load");
    root->forceActiveFocus();
    const auto index = [&] {
        return peer ? root->property("currentIndex").toInt() : viewer->currentIndex();
    };
    QTest::qWait(500);
    // The first pass downloads and decodes; the second finds every photo cached.
    if (!holdRight(view, index, kPagedPhotos))
        fail("the first pass never reached its end");
    QTest::qWait(500);
    sendKey(view, QEvent::KeyPress, Qt::Key_Home, false);
    sendKey(view, QEvent::KeyRelease, Qt::Key_Home, false);
    if (!QTest::qWaitFor([&] { return index() == 0; }, 10000))
        fail("Home did not go back to the first photo");
    QTest::qWait(1000);

    Meter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    if (!holdRight(view, index, kPagedPhotos))
        fail("the measured pass never reached its end");
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QTest::qWait(300);
    meter.stop();
    QJsonObject out = meter.figures();
    out.insert(u"ms"_s, ms);
    return out;
}

/// One side of one scenario in this process; prints its figures as one JSON line.
int runSide(const QString &scenario, bool peer, const QString &objects, qint64 imageCacheBytes)
{
    QStandardPaths::setTestModeEnabled(true); // the picture disk cache in a folder of its own
    QQuickStyle::setStyle(u"Basic"_s);
    ThemeAssets::loadFonts();
    QTemporaryDir data;
    StorageService::init(data.path());
    supabase::ClientOptions options;
    options.url = QUrl(AppSettings::instance().backendUrl());
    options.anonKey = AppSettings::instance().anonKey();
    options.autoRefreshToken = false;
    testing::awaitBlocking(SupabaseService::instance().initialize(std::move(options)));
    auto &auth = SupabaseService::instance().client().auth();
    testing::awaitBlocking(auth.signInWithOtp(kAsha));
    testing::awaitBlocking(auth.verifyOtp(kAsha, devserver::otp(kAsha)));
    testing::awaitBlocking(StorageService::setUserData(
        QJsonObject{{u"name"_s, u"Asha"_s}, {u"selfie_face_id"_s, u"face-asha"_s}}));

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    AppRuntime::set(view.engine(), &view, nullptr, {});
    MediaImageProvider::install(view.engine());
    ImageCache::instance().setLimits(kImageCacheMaxEntries, imageCacheBytes);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        fail("no window");

    QJsonObject out =
        scenario == u"open"_s ? runOpen(view, peer, objects) : runPage(view, peer, objects);
    out.insert(u"hwm_mb"_s, memoryMb("VmHWM"));
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

double median(QList<double> values)
{
    std::ranges::sort(values);
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

QJsonObject spawn(const QString &scenario, bool peer, const QString &objects,
                  const QString &imageCacheMb)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--scenario"_s, scenario, u"--side"_s, peer ? u"peer"_s : u"app"_s,
                 u"--objects"_s, objects, u"--image-cache-mb"_s, imageCacheMb});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        fail("a run failed");
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"runs"_s, u"Timed runs of each side."_s, u"n"_s, u"5"_s});
    parser.addOption({u"warmup"_s, u"Untimed runs of each side first."_s, u"n"_s, u"1"_s});
    parser.addOption({u"scenario"_s, u"open, page or both."_s, u"name"_s, u"both"_s});
    parser.addOption({u"objects"_s, u"The local service's object folder."_s, u"dir"_s});
    parser.addOption({u"image-cache-mb"_s,
                      u"The decoded-picture cache's bound (start-up's: 100)."_s, u"n"_s,
                      QString::number(kImageCacheMaxBytes / (1024 * 1024))});
    parser.addOption({u"side"_s, u"Run one side in this process: app or peer."_s, u"side"_s});
    parser.process(app);
    const QString objects = parser.value(u"objects"_s);
    if (objects.isEmpty() || !QFile::exists(objects + u"/demo/photo-0.jpg"_s))
        fail("--objects must name the service's object folder (start the service once)");
    if (parser.isSet(u"side"_s))
        return runSide(parser.value(u"scenario"_s), parser.value(u"side"_s) == u"peer"_s, objects,
                       parser.value(u"image-cache-mb"_s).toLongLong() * 1024 * 1024);

    if (!devserver::reset() || !devserver::settings({{u"sms_resend_interval_seconds"_s, 0},
                                                     {u"sms_max_per_hour"_s, 100000}}))
        fail("no local service");
    const int runs = parser.value(u"runs"_s).toInt();
    const int warmup = parser.value(u"warmup"_s).toInt();
    const QString chosen = parser.value(u"scenario"_s);
    const QStringList scenarios =
        chosen == u"both"_s ? QStringList{u"open"_s, u"page"_s} : QStringList{chosen};
    const QStringList keys{u"ms"_s, u"stall_wall_ms"_s, u"stall_cpu_ms"_s, u"rss_max_mb"_s,
                           u"hwm_mb"_s};
    for (const QString &scenario : scenarios) {
        for (int i = 0; i < warmup; ++i) {
            spawn(scenario, false, objects, parser.value(u"image-cache-mb"_s));
            spawn(scenario, true, objects, parser.value(u"image-cache-mb"_s));
        }
        QHash<QString, QList<double>> values[2];
        int over50[2] = {0, 0};
        for (int i = 0; i < runs; ++i) {
            for (int side : (i % 2 == 0) ? QList<int>{0, 1} : QList<int>{1, 0}) {
                const QJsonObject f =
                    spawn(scenario, side == 1, objects, parser.value(u"image-cache-mb"_s));
                for (const QString &key : keys)
                    values[side][key].append(f.value(key).toDouble());
                over50[side] += f.value(u"cpu_stalls_over_50"_s).toInt();
                std::printf("%s run %d %-4s %s\n", qPrintable(scenario), i + 1,
                            side == 0 ? "app" : "peer",
                            QJsonDocument(f).toJson(QJsonDocument::Compact).constData());
            }
        }
        std::printf("\n%s, %d runs each, medians (time in ms, memory in MiB):\n",
                    qPrintable(scenario), runs);
        for (int side : {0, 1}) {
            std::printf("  %-4s", side == 0 ? "app" : "peer");
            for (const QString &key : keys)
                std::printf("  %s %.1f", qPrintable(key), median(values[side][key]));
            std::printf("  cpu_stalls_over_50 (all runs) %d\n", over50[side]);
        }
        std::printf("  ratio app/peer:");
        for (const QString &key : keys)
            std::printf("  %s %.2f", qPrintable(key),
                        median(values[0][key]) / median(values[1][key]));
        std::printf("\n\n");
        std::fflush(stdout);
    }
    return 0;
}

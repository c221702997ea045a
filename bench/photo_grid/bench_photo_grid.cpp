// Scrolls a grid of photos from top to bottom, a first pass that fills the caches and then
// measured passes, and prints one JSON line of figures. Scene "grid" is the app's photo grid
// (ZoomablePhotoGrid, PhotoGridTile, CachedImage) with the app's picture loading installed;
// scene "peer" is a GridView of plain Image items on local files. bench/photo_grid/run.py
// prepares the photo list and runs both.

#include "main/app_startup.h"
#include "services/image_cache.h"
#include "services/media_disk_cache.h"
#include "services/media_image_provider.h"
#include "theme/theme_assets.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

/// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double percentile(QList<qint64> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return ms(values.at(qMin(values.size() - 1, qsizetype(p * double(values.size())))));
}

/// What one pass saw on the GUI thread, and the caches' high-water marks.
struct Pass
{
    QList<qint64> frameNs;    // between the starts of consecutive frames
    QList<qint64> frameCpuNs; // GUI thread CPU time between them
    qint64 maxStallNs = 0;    // the longest the event loop went without running a 2 ms timer
    qint64 maxStallCpuNs = 0; // GUI thread CPU time within that longest gap
    qint64 maxRssKb = 0;
    int maxImages = 0;
    qint64 maxImageBytes = 0;
    qint64 maxDiskBytes = 0;
    qint64 settleNs = -1; // from the end of the scroll until every picture of the view is shown

    [[nodiscard]] QJsonObject json() const
    {
        const auto over = std::count_if(frameNs.cbegin(), frameNs.cend(),
                                        [](qint64 ns) { return ns > 50'000'000; });
        return {{u"frames"_s, frameNs.size()},
                {u"frame_p50_ms"_s, percentile(frameNs, 0.5)},
                {u"frame_p99_ms"_s, percentile(frameNs, 0.99)},
                {u"frame_max_ms"_s, percentile(frameNs, 1.0)},
                {u"frames_over_50ms"_s, qint64(over)},
                {u"frame_cpu_p99_ms"_s, percentile(frameCpuNs, 0.99)},
                {u"frame_cpu_max_ms"_s, percentile(frameCpuNs, 1.0)},
                {u"stall_max_ms"_s, ms(maxStallNs)},
                {u"stall_max_cpu_ms"_s, ms(maxStallCpuNs)},
                {u"rss_max_mb"_s, double(maxRssKb) / 1024},
                {u"image_cache_max_count"_s, maxImages},
                {u"image_cache_max_bytes"_s, maxImageBytes},
                {u"disk_cache_max_bytes"_s, maxDiskBytes},
                {u"settle_ms"_s, settleNs < 0 ? -1.0 : ms(settleNs)}};
    }
};

class Bench final : public QObject
{
public:
    Bench(QQuickView *view, QQuickItem *grid, bool appCache, double speed, int passes)
        : m_view(view)
        , m_grid(grid)
        , m_appCache(appCache)
        , m_speed(speed)
        , m_passes(passes)
    {
        connect(view, &QQuickWindow::afterAnimating, this, &Bench::frame);
        m_stallTimer.setTimerType(Qt::PreciseTimer);
        m_stallTimer.setInterval(2);
        connect(&m_stallTimer, &QTimer::timeout, this, &Bench::tick);
    }

    void start()
    {
        m_startRssKb = statusKb("VmRSS");
        m_clock.start();
        m_stallTimer.start();
        // Let the first screen load before anything is timed.
        settle([this](qint64) { startPass(); });
    }

    [[nodiscard]] QJsonArray results() const { return m_results; }
    /// Resident memory with the window shown, before the first screen of pictures loaded.
    [[nodiscard]] double startRssMb() const { return double(m_startRssKb) / 1024; }

private:
    void startPass()
    {
        m_pass = Pass{};
        m_lastFrame = -1;
        m_lastTick = m_clock.nsecsElapsed();
        m_lastTickCpu = threadCpuNs();
        m_scrollStart = m_clock.nsecsElapsed();
        m_scrolling = true;
        m_view->update();
    }

    void frame()
    {
        if (!m_scrolling)
            return;
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (m_lastFrame >= 0) {
            m_pass.frameNs.append(now - m_lastFrame);
            m_pass.frameCpuNs.append(cpu - m_lastFrameCpu);
        }
        m_lastFrame = now;
        m_lastFrameCpu = cpu;
        sample();

        QObject *view = m_grid->property("view").value<QObject *>();
        const double end = qMax(0.0, view->property("contentHeight").toDouble() -
                                         view->property("height").toDouble());
        const double y = qMin(end, m_speed * ms(now - m_scrollStart) / 1000);
        view->setProperty("contentY", y);
        if (y < end) {
            m_view->update();
            return;
        }
        m_scrolling = false;
        const qint64 ended = m_clock.nsecsElapsed();
        settle([this, ended](qint64 shown) {
            m_pass.settleNs = shown - ended;
            m_results.append(m_pass.json());
            if (m_results.size() == m_passes) {
                QCoreApplication::quit();
                return;
            }
            // Back to the top; the next pass starts once that screen is shown.
            m_grid->property("view").value<QObject *>()->setProperty("contentY", 0);
            settle([this](qint64) { startPass(); });
        });
    }

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (m_scrolling && now - m_lastTick > m_pass.maxStallNs) {
            m_pass.maxStallNs = now - m_lastTick;
            m_pass.maxStallCpuNs = cpu - m_lastTickCpu;
        }
        m_lastTick = now;
        m_lastTickCpu = cpu;
    }

    void sample()
    {
        m_pass.maxRssKb = qMax(m_pass.maxRssKb, statusKb("VmRSS"));
        if (!m_appCache)
            return;
        m_pass.maxImages = qMax(m_pass.maxImages, ImageCache::instance().count());
        m_pass.maxImageBytes = qMax(m_pass.maxImageBytes, ImageCache::instance().bytes());
        m_pass.maxDiskBytes = qMax(m_pass.maxDiskBytes, MediaDiskCache::instance().bytes());
    }

    /// Runs `then` with the moment every picture in the view had loaded (or failed), once the
    /// downloads the scroll left behind have finished too: the disk cache has stopped growing
    /// for a second.
    void settle(std::function<void(qint64)> then)
    {
        auto *poll = new QTimer(this);
        auto lastDisk = std::make_shared<qint64>(-1);
        auto steadySince = std::make_shared<qint64>(m_clock.nsecsElapsed());
        auto shown = std::make_shared<qint64>(-1);
        connect(poll, &QTimer::timeout, this, [this, poll, lastDisk, steadySince, shown, then] {
            sample();
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 disk = m_appCache ? MediaDiskCache::instance().bytes() : 0;
            if (disk != *lastDisk) {
                *lastDisk = disk;
                *steadySince = now;
            }
            const auto items = m_grid->findChildren<QQuickItem *>();
            const bool loading = std::any_of(items.cbegin(), items.cend(), [](QQuickItem *item) {
                return item->inherits("QQuickImage") && item->property("status").toInt() == 2;
            });
            if (loading) {
                *shown = -1;
                return;
            }
            if (*shown < 0)
                *shown = now;
            if (m_appCache && now - *steadySince < 1'000'000'000)
                return;
            poll->deleteLater();
            then(*shown);
        });
        poll->start(5);
    }

    QQuickView *m_view;
    QQuickItem *m_grid;
    bool m_appCache;
    double m_speed;
    int m_passes;
    QElapsedTimer m_clock;
    QTimer m_stallTimer;
    Pass m_pass;
    QJsonArray m_results;
    bool m_scrolling = false;
    qint64 m_scrollStart = 0;
    qint64 m_lastFrame = -1;
    qint64 m_lastFrameCpu = 0;
    qint64 m_lastTick = 0;
    qint64 m_lastTickCpu = 0;
    qint64 m_startRssKb = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {u"scene"_s, u"grid (the app's photo grid) or peer (plain Image items)"_s, u"name"_s},
        {u"paths"_s, u"file with one picture a line: media paths, or local files for the peer"_s,
         u"file"_s},
        {u"columns"_s, u"grid columns (a step of the grid: 2, 3, 4, 5, 7)"_s, u"n"_s, u"5"_s},
        {u"speed"_s, u"scroll speed in pixels a second"_s, u"px"_s, u"5000"_s},
        {u"passes"_s, u"passes top to bottom; the first fills the caches"_s, u"n"_s, u"3"_s},
        {u"qml"_s, u"a scene file of your own instead (e.g. a variant of the tile)"_s, u"file"_s},
    });
    parser.process(app);
    const bool grid = parser.value(u"scene"_s) == u"grid"_s;
    if (!grid && parser.value(u"scene"_s) != u"peer"_s)
        parser.showHelp(2);
    QFile list(parser.value(u"paths"_s));
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the photo list\n");
        return 2;
    }
    QStringList paths;
    for (const QByteArray &line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            paths.append(QString::fromUtf8(line.trimmed()));

    QQmlEngine engine;
    if (grid) {
        // The app entry's set-up: style, fonts, picture loading, cache limits; the disk cache in
        // a test folder of its own, emptied so that the first pass downloads every picture.
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(u"Basic"_s);
        ThemeAssets::loadFonts();
        engine.addImportPath(u"qrc:/"_s);
        MediaImageProvider::install(&engine);
        ImageCache::instance().setLimits(kImageCacheMaxEntries, kImageCacheMaxBytes);
        MediaDiskCache::instance().clear();
    }
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    view.setInitialProperties(
        {{u"paths"_s, paths}, {u"columns"_s, parser.value(u"columns"_s).toInt()}});
    if (parser.isSet(u"qml"_s))
        view.setSource(QUrl::fromLocalFile(parser.value(u"qml"_s)));
    else
        view.setSource(grid ? QUrl(u"qrc:/bench/GridScene.qml"_s)
                            : QUrl(u"qrc:/bench/PeerScene.qml"_s));
    if (view.status() != QQuickView::Ready || !view.rootObject()) {
        for (const auto &error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();

    const int passes = qMax(2, parser.value(u"passes"_s).toInt());
    Bench bench(&view, view.rootObject(), grid, parser.value(u"speed"_s).toDouble(), passes);
    QTimer::singleShot(0, &bench, &Bench::start);
    app.exec();

    QJsonObject out{{u"scene"_s, grid ? u"grid"_s : u"peer"_s},
                    {u"photos"_s, paths.size()},
                    {u"distinct"_s, QSet<QString>(paths.cbegin(), paths.cend()).size()},
                    {u"passes"_s, bench.results()},
                    {u"rss_start_mb"_s, bench.startRssMb()},
                    {u"rss_peak_mb"_s, double(statusKb("VmHWM")) / 1024}};
    if (grid) {
        out.insert(u"image_cache_limits"_s, QJsonArray{ImageCache::instance().maxEntries(),
                                                       ImageCache::instance().maxBytes()});
        out.insert(u"disk_cache_bound"_s, MediaDiskCache::instance().maxBytes());
        out.insert(u"disk_cache_count"_s, MediaDiskCache::instance().count());
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

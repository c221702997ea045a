// The dashboard with many groups, filling and then scrolled from top to bottom and back, against
// a peer: a plain Qt Quick grid of the same geometry fed the same rows by Qt Quick's own
// XMLHttpRequest (PeerGrid.qml). Both run in this process on the same signed-in user, alternately
// (ABBA), so a drifting machine load weighs on both alike.
//
// The measure is the longest stall of the UI thread: a 1 ms precise timer ticks on it, and the
// longest gap between two ticks is the longest time nothing else could run there (input, timers,
// the next frame's sync). Also: how many gaps exceeded 50 ms, and the time until every group was
// in the grid. Needs the local service (scripts/devserver start); see bench/README.md.
#include "config/app_settings.h"
#include "controllers/home_controller.h"
#include "main/app_runtime.h"
#include "services/media_image_provider.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "theme/theme_assets.h"

#include "await_blocking.h"
#include "devserver_client.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPhone = u"+15555550109"_s; // a demo user in no group

/// CPU time of the calling thread, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// Ticks every millisecond on the UI thread and keeps, for each gap between ticks, its wall time
/// and the CPU time the UI thread spent in it. On a shared machine the wall time also holds the
/// time other processes had the CPU; the CPU time is the work that held the thread.
class StallMeter final : public QObject
{
public:
    struct Longest
    {
        double wallMs = 0;
        double cpuMs = 0;
    };

    void start()
    {
        m_wall.clear();
        m_cpu.clear();
        m_clock.start();
        m_lastWall = 0;
        m_lastCpu = threadCpuNs();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 wall = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            m_wall.append(wall - m_lastWall);
            m_cpu.append(cpu - m_lastCpu);
            m_lastWall = wall;
            m_lastCpu = cpu;
        });
        m_timer.start();
    }
    /// The longest gaps since the last call; counts the gaps whose CPU time exceeds 50 ms.
    Longest takeLongest(int &over50)
    {
        Longest longest;
        if (!m_wall.isEmpty()) {
            longest.wallMs = double(*std::ranges::max_element(m_wall)) / 1e6;
            longest.cpuMs = double(*std::ranges::max_element(m_cpu)) / 1e6;
        }
        over50 += int(std::ranges::count_if(m_cpu, [](qint64 gap) { return gap > 50'000'000; }));
        m_wall.clear();
        m_cpu.clear();
        return longest;
    }
    void stop()
    {
        m_timer.stop();
        disconnect(&m_timer, nullptr, this, nullptr);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastWall = 0;
    qint64 m_lastCpu = 0;
    QList<qint64> m_wall;
    QList<qint64> m_cpu;
};

struct Figures
{
    double fillMs = 0;
    /// While the groups arrive and the grid fills.
    StallMeter::Longest fillStall;
    /// While the grid is scrolled through.
    StallMeter::Longest scrollStall;
    /// Gaps whose CPU time exceeded 50 ms.
    int stallsOver50 = 0;
};

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

/// Scrolls `grid` to its end in steps of a few rows a frame, then back to the top.
void scrollThrough(QQuickItem *grid)
{
    for (int direction : {1, -1}) {
        for (int step = 0; step < 400; ++step) {
            const bool atEnd = grid->property(direction > 0 ? "atYEnd" : "atYBeginning").toBool();
            if (atEnd)
                break;
            const qreal y = grid->property("contentY").toReal();
            grid->setProperty("contentY", y + direction * 240.0);
            QTest::qWait(16);
        }
    }
}

Figures runOnce(bool peer, int groups)
{
    Figures figures;
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    AppRuntime::set(view.engine(), &view, nullptr, {});
    MediaImageProvider::install(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    if (peer) {
        const auto session = SupabaseService::instance().client().auth().currentSession();
        view.setInitialProperties({{u"endpoint"_s, AppSettings::instance().backendUrl()},
                                   {u"apiKey"_s, AppSettings::instance().anonKey()},
                                   {u"bearer"_s, session ? session->accessToken() : QString()}});
    }

    StallMeter meter;
    QElapsedTimer fill;
    meter.start();
    fill.start();
    view.setSource(peer ? QUrl::fromLocalFile(QStringLiteral(BENCH_PEER_QML))
                        : QUrl(u"qrc:/Lumivast/views/desktop/DesktopHomeView.qml"_s));
    view.show();
    QQuickItem *root = view.rootObject();
    if (!root) {
        std::fprintf(stderr, "bench_home: the %s did not load\n", peer ? "peer" : "dashboard");
        std::exit(1);
    }
    QQuickItem *grid = peer ? root->property("grid").value<QQuickItem *>()
                            : root->findChild<QQuickItem *>(u"groupGrid"_s);
    const bool filled = waitFor(
        [&] { return grid->property("count").toInt() == groups && grid->isVisible(); }, 60000);
    figures.fillMs = double(fill.nsecsElapsed()) / 1e6;
    if (!filled) {
        std::fprintf(stderr, "bench_home: the %s never listed %d groups\n",
                     peer ? "peer" : "dashboard", groups);
        std::exit(1);
    }
    QTest::qWait(300);
    figures.fillStall = meter.takeLongest(figures.stallsOver50);
    scrollThrough(grid);
    QTest::qWait(300);
    figures.scrollStall = meter.takeLongest(figures.stallsOver50);
    meter.stop();
    return figures;
}

double median(QList<double> values)
{
    std::ranges::sort(values);
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void signInWithGroups(int groups)
{
    if (!devserver::reset()) {
        std::fprintf(stderr, "bench_home: no local service at %s\n",
                     qPrintable(devserver::baseUrl().toString()));
        std::exit(1);
    }
    auto &backend = SupabaseService::instance();
    auto &auth = backend.client().auth();
    testing::awaitBlocking(auth.signInWithOtp(kPhone));
    testing::awaitBlocking(auth.verifyOtp(kPhone, devserver::otp(kPhone)));
    for (int i = 1; i <= groups; ++i) {
        testing::awaitBlocking(backend.rpc(
            u"create_group"_s, {{u"p_name"_s, u"Bench group %1"_s.arg(i, 3, 10, QChar(u'0'))}}));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"groups"_s, u"Groups of the signed-in user."_s, u"n"_s, u"200"_s});
    parser.addOption({u"runs"_s, u"Timed runs of each side."_s, u"n"_s, u"6"_s});
    parser.addOption({u"warmup"_s, u"Untimed runs of each side first."_s, u"n"_s, u"1"_s});
    parser.process(app);
    const int groups = parser.value(u"groups"_s).toInt();
    const int runs = parser.value(u"runs"_s).toInt();
    const int warmup = parser.value(u"warmup"_s).toInt();

    QQuickStyle::setStyle(u"Basic"_s);
    ThemeAssets::loadFonts();
    QTemporaryDir data;
    StorageService::init(data.path());
    supabase::ClientOptions options;
    options.url = QUrl(AppSettings::instance().backendUrl());
    options.anonKey = AppSettings::instance().anonKey();
    options.autoRefreshToken = false;
    testing::awaitBlocking(SupabaseService::instance().initialize(std::move(options)));
    signInWithGroups(groups);

    for (int i = 0; i < warmup; ++i) {
        runOnce(false, groups);
        runOnce(true, groups);
    }
    QList<double> fill[2], fillWall[2], fillCpu[2], scrollWall[2], scrollCpu[2];
    int over50[2] = {0, 0};
    for (int i = 0; i < runs; ++i) {
        // ABBA: dashboard first on even runs, peer first on odd ones.
        for (int side : (i % 2 == 0) ? QList<int>{0, 1} : QList<int>{1, 0}) {
            const Figures f = runOnce(side == 1, groups);
            fill[side].append(f.fillMs);
            fillWall[side].append(f.fillStall.wallMs);
            fillCpu[side].append(f.fillStall.cpuMs);
            scrollWall[side].append(f.scrollStall.wallMs);
            scrollCpu[side].append(f.scrollStall.cpuMs);
            over50[side] += f.stallsOver50;
            std::printf("run %d %-9s fill %6.1f  longest stall wall/CPU: filling %6.1f/%6.1f, "
                        "scrolling %6.1f/%6.1f  CPU stalls > 50 ms: %d\n",
                        i + 1, side == 0 ? "dashboard" : "peer", f.fillMs, f.fillStall.wallMs,
                        f.fillStall.cpuMs, f.scrollStall.wallMs, f.scrollStall.cpuMs,
                        f.stallsOver50);
        }
    }
    std::printf("\n%d groups, %d runs each, medians (ms):\n", groups, runs);
    for (int side : {0, 1}) {
        std::printf("  %-9s fill %6.1f  longest stall wall/CPU: filling %6.1f/%6.1f, scrolling "
                    "%6.1f/%6.1f  CPU stalls > 50 ms in all runs: %d\n",
                    side == 0 ? "dashboard" : "peer", median(fill[side]), median(fillWall[side]),
                    median(fillCpu[side]), median(scrollWall[side]), median(scrollCpu[side]),
                    over50[side]);
    }
    std::printf("  ratio dashboard/peer: fill %.2f; longest stall CPU: filling %.2f, scrolling "
                "%.2f\n",
                median(fill[0]) / median(fill[1]), median(fillCpu[0]) / median(fillCpu[1]),
                median(scrollCpu[0]) / median(scrollCpu[1]));
    return 0;
}

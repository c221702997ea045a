// How long the UI thread goes without handling events while a folder of photos is scanned for
// an upload: the app's scan on a background worker against the peer, a QDir listing of the same
// folder on the UI thread. See bench/README.md.
#include "services/camera_service.h"

#include "await_blocking.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kFiles = 5000;
constexpr int kRuns = 15;

/// The longest gap between two ticks of a 1 ms timer while `work` runs, in microseconds.
qint64 longestStall(const std::function<void()> &work)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed() / 1000;
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start(1);
    work();
    const qint64 now = clock.nsecsElapsed() / 1000;
    return std::max(longest, now - last);
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    for (int i = 0; i < kFiles; ++i) {
        QFile file(dir.filePath(
            QStringLiteral("IMG_%1.%2").arg(i, 5, 10, QChar(u'0')).arg(i % 10 ? "jpg" : "txt")));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    std::vector<qint64> worker;
    std::vector<qint64> peer;
    for (int run = 0; run < kRuns; ++run) {
        // Alternating, so a drifting machine load weighs on both alike.
        worker.push_back(longestStall([&] {
            const QStringList found =
                testing::awaitBlocking(CameraService::scanFolderForImages(dir.path()));
            if (found.size() != kFiles - kFiles / 10)
                std::fprintf(stderr, "unexpected count %lld\n", qlonglong(found.size()));
        }));
        peer.push_back(longestStall([&] {
            QDir folder(dir.path(), QStringLiteral("*.jpg"), QDir::Name, QDir::Files);
            (void)folder.entryList();
        }));
    }
    const qint64 ours = median(worker);
    const qint64 theirs = median(peer);
    std::printf("%d files, %d runs, median longest UI-thread stall\n", kFiles, kRuns);
    std::printf("  scanFolderForImages (worker): %lld us\n", qlonglong(ours));
    std::printf("  QDir::entryList (UI thread):  %lld us\n", qlonglong(theirs));
    std::printf("  ratio worker/peer: %.2f\n", double(ours) / double(std::max<qint64>(theirs, 1)));
    return 0;
}

// Upload throughput: generated 12 MP photos uploaded through the engine to the local service on
// loopback, against the compression work alone (the same preparation calls, as many at a time as
// the engine runs), with the UI thread's event-loop latency watched throughout. See README.md.
#include "devserver_client.h"

#include "channels/image_compressor_channel.h"
#include "main/app_runtime.h"
#include "models/upload_quality_model.h"
#include "services/network_reachability.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "services/upload_preparation.h"
#include "services/upload_service.h"

#include <channels/messenger.h>
#include <supabase/session_store.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kTickMs = 5;

// Event-loop latency on the UI thread: how late a 5 ms timer fires.
class LatencyProbe final : public QObject
{
public:
    LatencyProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = m_clock.nsecsElapsed();
            m_clock.restart();
            m_lates.append(std::max<qint64>(0, gap / 1000000 - kTickMs));
        });
    }
    void start()
    {
        m_lates.clear();
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    [[nodiscard]] qint64 worst() const
    {
        return m_lates.isEmpty() ? 0 : *std::max_element(m_lates.begin(), m_lates.end());
    }
    [[nodiscard]] qint64 percentile(double p) const
    {
        if (m_lates.isEmpty())
            return 0;
        QList<qint64> sorted = m_lates;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(std::min<qsizetype>(sorted.size() - 1,
                                             qsizetype(std::ceil(p * double(sorted.size()))) - 1));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QList<qint64> m_lates;
};

// Camera-like content: smooth light with fine texture, so a JPEG of it costs what a photo
// costs. A few bases are drawn; each photo gets its own mark, hence its own hash.
QStringList makeCorpus(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    QList<QImage> bases;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(u"photo_%1.jpg"_s.arg(i, 3, 10, QChar(u'0')));
        paths.append(path);
        if (QFileInfo::exists(path))
            continue;
        if (bases.isEmpty()) {
            for (int b = 0; b < 4; ++b) {
                QImage image(4000, 3000, QImage::Format_RGB32);
                for (int y = 0; y < image.height(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                    for (int x = 0; x < image.width(); ++x) {
                        const int noise = int(
                            (quint32(x * 73856093u ^ y * 19349663u ^ quint32(b) * 83492791u)) % 23);
                        const int r = (x * 255 / 4000 + noise + b * 40) % 256;
                        const int g = (y * 255 / 3000 + noise * 2) % 256;
                        const int bl = ((x + y) * 255 / 7000 + noise) % 256;
                        line[x] = qRgb(r, g, bl);
                    }
                }
                bases.append(image);
            }
        }
        QImage image = bases.at(i % bases.size());
        QPainter painter(&image);
        painter.setFont(QFont(u"Sans"_s, 120));
        painter.setPen(Qt::white);
        painter.drawText(200, 400, u"photo %1"_s.arg(i));
        painter.end();
        image.save(path, "JPEG", 92);
    }
    return paths;
}

bool signIn()
{
    auto &gateway = SupabaseService::instance();
    if (!gateway.isInitialized()) {
        supabase::ClientOptions options;
        options.url = devserver::baseUrl();
        options.anonKey = devserver::anonKey();
        options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
        testing::awaitBlocking(gateway.initialize(options));
    }
    const QString phone = u"+15555550101"_s;
    testing::awaitBlocking(gateway.client().auth().signInWithOtp(phone));
    testing::awaitBlocking(gateway.client().auth().verifyOtp(phone, devserver::otp(phone)));
    return gateway.isLoggedIn();
}

QString groupId()
{
    auto &gateway = SupabaseService::instance();
    const QJsonObject row = testing::awaitBlocking(gateway.executeSingle(
        gateway.from(u"groups"_s, u"group_id"_s).eq(u"name"_s, u"Goa Trip 2026"_s), u"BENCH"_s));
    return row.value(u"group_id"_s).toString();
}

// The preparation the engine does per photo, `parallel` photos at a time.
qint64 compressAlone(const QStringList &paths, int parallel, LatencyProbe &probe)
{
    QElapsedTimer clock;
    clock.start();
    probe.start();
    int next = 0;
    int running = 0;
    QEventLoop loop;
    std::function<void()> launch = [&] {
        while (running < parallel && next < paths.size()) {
            const QString path = paths.at(next++);
            ++running;
            auto work = [](QString source, int &count, std::function<void()> &again,
                           QEventLoop &done, qsizetype total, int &started) -> QCoro::Task<> {
                auto compressing = UploadPreparation::compressImage(source);
                const PreparedUpload prepared = co_await std::move(compressing);
                auto thumbnailing = UploadPreparation::generateThumbnail(prepared.localPath);
                const QString thumb = co_await std::move(thumbnailing);
                QFile::remove(thumb);
                if (prepared.localPath != source)
                    QFile::remove(prepared.localPath);
                --count;
                if (started >= total && count == 0)
                    done.quit();
                else
                    again();
            };
            [[maybe_unused]] auto task = work(path, running, launch, loop, paths.size(), next);
        }
    };
    launch();
    loop.exec();
    probe.stop();
    return clock.elapsed();
}

qint64 uploadAll(const QString &group, const QStringList &paths, LatencyProbe &probe,
                 QStringList &statuses)
{
    UploadService engine(nullptr);
    QEventLoop loop;
    QObject::connect(&engine, &UploadService::statusStream, &loop, [&] {
        if (engine.activeCount() > 0 || engine.isUploading())
            return;
        const auto items = engine.getAllItems();
        if (!items.isEmpty() && std::all_of(items.begin(), items.end(), [](const auto &item) {
                return item.status.hasOutcome();
            }))
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    probe.start();
    [[maybe_unused]] auto starting = engine.startUploads(group, paths);
    loop.exec();
    probe.stop();
    const qint64 elapsed = clock.elapsed();
    for (const auto &item : engine.getAllItems())
        statuses.append(item.status.text());
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"photos"_s, u"Number of photos."_s, u"n"_s, u"100"_s});
    parser.addOption({u"runs"_s, u"Rounds of compress-alone then upload."_s, u"n"_s, u"1"_s});
    parser.addOption({u"upload-first"_s, u"Upload before compressing alone in each run."_s});
    parser.addOption({u"corpus"_s, u"Folder of generated photos (kept)."_s, u"dir"_s,
                      u"/tmp/lumivast-bench-upload"_s});
    parser.process(app);
    const int count = parser.value(u"photos"_s).toInt();
    const int runs = parser.value(u"runs"_s).toInt();

    QTemporaryDir data;
    qputenv("XDG_CACHE_HOME", data.filePath(u"cache"_s).toUtf8());
    StorageService::init(data.filePath(u"store"_s));
    testing::awaitBlocking(
        StorageService::saveUploadQualitySettings(UploadQualitySettings(QualityTier::Low)));
    channels::Messenger messenger;
    ImageCompressorChannel::registerOn(messenger);
    AppRuntime::set(nullptr, nullptr, &messenger, {});

    std::printf("corpus: %d photos of 4000x3000 in %s\n", count,
                qPrintable(parser.value(u"corpus"_s)));
    const QStringList paths = makeCorpus(parser.value(u"corpus"_s), count);
    LatencyProbe probe;
    for (int run = 0; run < runs; ++run) {
        // Alternating the order per run keeps a drifting machine load off one side.
        const bool uploadFirst = parser.isSet(u"upload-first"_s) == (run % 2 == 0);
        qint64 alone = 0;
        qint64 aloneWorst = 0;
        qint64 aloneP99 = 0;
        auto compressPhase = [&] {
            alone = compressAlone(paths, UploadService::kMaxActive, probe);
            aloneWorst = probe.worst();
            aloneP99 = probe.percentile(0.99);
        };
        if (!uploadFirst)
            compressPhase();
        if (!devserver::reset() || !signIn()) {
            std::fprintf(stderr, "the local service is not reachable or sign-in failed\n");
            return 1;
        }
        QStringList statuses;
        const qint64 upload = uploadAll(groupId(), paths, probe, statuses);
        const qint64 uploadWorst = probe.worst();
        const qint64 uploadP99 = probe.percentile(0.99);
        if (uploadFirst)
            compressPhase();
        std::printf("run %d: compress alone %lld ms (UI late: worst %lld ms, p99 %lld ms) | "
                    "upload %lld ms (UI late: worst %lld ms, p99 %lld ms) | ratio %.2f | "
                    "%lld completed of %lld\n",
                    run + 1, qint64(alone), aloneWorst, aloneP99, qint64(upload), uploadWorst,
                    uploadP99, double(upload) / double(alone),
                    qint64(statuses.count(u"completed"_s)), qint64(statuses.size()));
        std::fflush(stdout);
    }
    return 0;
}

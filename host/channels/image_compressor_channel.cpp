#include "channels/image_compressor_channel.h"

#include "imaging/compress_to_target.h"

#include <channels/messenger.h>

#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QVariantMap>

#include <functional>

Q_LOGGING_CATEGORY(lcCompressor, "lumivast.host.compressor")

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kInvalidArgs = u"INVALID_ARGS"_s;
const QString kUnsupportedFormat = u"UNSUPPORTED_FORMAT"_s;
const QString kTooLarge = u"IMAGE_TOO_LARGE"_s;
const QString kCompressFailed = u"COMPRESS_FAILED"_s;

QString stringOption(const QVariantMap &args, const QString &key)
{
    const QVariant value = args.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

qint64 integerOption(const QVariantMap &args, const QString &key)
{
    const QVariant value = args.value(key);
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong ? value.toLongLong() : 0;
}

double doubleOption(const QVariantMap &args, const QString &key, double fallback)
{
    const QVariant value = args.value(key);
    return value.typeId() == QMetaType::Double ? value.toDouble() : fallback;
}

enum class Method
{
    CompressToTarget,
    Compress,
};

// A HEIC or HEIF file by its name or by its content (an ISO media file of a HEIF brand): the
// one unsupported format with a known way out, which the message names.
bool isHeic(const std::string &path)
{
    const QString name = QString::fromStdString(path).toLower();
    if (name.endsWith(u".heic"_s) || name.endsWith(u".heif"_s))
        return true;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    static const QList<QByteArray> brands{"heic", "heix", "hevc", "hevx", "heim",
                                          "heis", "hevm", "hevs", "mif1", "msf1"};
    for (qsizetype at = 8; at + 4 <= head.size(); at += 4) {
        if (at != 12 && brands.contains(head.mid(at, 4))) // 12: the minor version
            return true;
    }
    return false;
}

void replyWithError(const channels::MethodResult &result, Method method,
                    const imaging::CodecError &error, const std::string &inputPath)
{
    const QString text = QString::fromUtf8(error.what());
    switch (error.kind()) {
    case imaging::ErrorKind::UnsupportedFormat:
        if (!isHeic(inputPath)) {
            result.error(kUnsupportedFormat, u"This image can't be read."_s,
                         QVariantMap{{u"format"_s, u"UNKNOWN"_s}});
            return;
        }
        result.error(kUnsupportedFormat,
                     method == Method::CompressToTarget
                         ? u"HEIC decoding not available on this Windows install. Install 'HEIF "
                           u"Image Extensions' from the Microsoft Store, or re-export the photo "
                           u"as JPEG."_s
                         : u"HEIC not supported"_s,
                     QVariantMap{{u"format"_s, u"HEIC"_s}});
        return;
    case imaging::ErrorKind::TooLarge:
        result.error(kTooLarge, text);
        return;
    case imaging::ErrorKind::Failed:
        result.error(kCompressFailed, text);
        return;
    }
}

// Runs `work` on a worker and turns whatever it throws into the method's error reply.
void runOnWorker(channels::MethodResult result, Method method, std::string inputPath,
                 std::function<QVariant(imaging::ImageCodec &)> work)
{
    ImageCompressorChannel::pool().start([result, method, inputPath, work = std::move(work)] {
        try {
            const std::unique_ptr<imaging::ImageCodec> codec = imaging::createPlatformCodec();
            result.success(work(*codec));
        } catch (const imaging::CodecError &error) {
            qCDebug(lcCompressor).noquote() << u"[ImageCompressor] failed: "_s << error.what();
            replyWithError(result, method, error, inputPath);
        } catch (const std::exception &error) {
            // Out of memory for a huge image, mostly: still one reply, still a failure.
            result.error(kCompressFailed, QString::fromUtf8(error.what()));
        }
    });
}

void compressToTarget(const QVariantMap &args, const channels::MethodResult &result)
{
    imaging::CompressToTargetOptions options;
    options.inputPath = stringOption(args, u"inputPath"_s).toStdString();
    options.outputPath = stringOption(args, u"outputPath"_s).toStdString();
    options.targetBytes = integerOption(args, u"targetBytes"_s);
    options.maxLongSide = integerOption(args, u"maxLongSide"_s);
    options.baselineQuality = integerOption(args, u"baselineQuality"_s);
    options.retryQuality = integerOption(args, u"retryQuality"_s);
    options.estimatedBpp = doubleOption(args, u"estimatedBpp"_s, 0.75);
    // "stripExif" and "stripGps" are accepted and need nothing: the output never has metadata.
    if (options.inputPath.empty() || options.outputPath.empty() || options.baselineQuality <= 0) {
        result.error(kInvalidArgs, u"inputPath, outputPath, baselineQuality required"_s);
        return;
    }
    runOnWorker(
        result, Method::CompressToTarget, options.inputPath, [options](imaging::ImageCodec &codec) {
            const imaging::CompressToTargetResult done = imaging::compressToTarget(codec, options);
            return QVariant(QVariantMap{
                {u"outputPath"_s, QString::fromStdString(done.outputPath)},
                {u"width"_s, qint32(done.width)},
                {u"height"_s, qint32(done.height)},
                {u"bytes"_s, qint64(done.bytes)},
                {u"quality"_s, qint32(done.quality)},
                {u"usedRetry"_s, done.usedRetry},
            });
        });
}

void compress(const QVariantMap &args, const channels::MethodResult &result)
{
    const std::string input = stringOption(args, u"inputPath"_s).toStdString();
    const std::string output = stringOption(args, u"outputPath"_s).toStdString();
    const qint64 quality = integerOption(args, u"quality"_s);
    if (input.empty() || output.empty() || quality <= 0) {
        result.error(kInvalidArgs, u"inputPath, outputPath, quality required"_s);
        return;
    }
    const qint64 longest =
        std::max(integerOption(args, u"targetWidth"_s), integerOption(args, u"targetHeight"_s));
    const auto longSide = std::uint32_t(std::clamp<qint64>(longest, 0, INT32_MAX));
    runOnWorker(result, Method::Compress, input, [=](imaging::ImageCodec &codec) {
        (void)imaging::compress(codec, input, output, quality, longSide);
        return QVariant(true);
    });
}

} // namespace

QThreadPool &ImageCompressorChannel::pool()
{
    // Its default size is one thread per core: the codec is CPU-bound, so more workers would
    // only share the cores and hold more photos in memory at once.
    static QThreadPool workers;
    return workers;
}

void ImageCompressorChannel::registerOn(channels::Messenger &messenger)
{
    // Registered on the main thread before any call can reach a worker.
    imaging::prepareDecoding();
    messenger.setHandler(
        kName, [](const channels::MethodCall &call, const channels::MethodResult &result) {
            const bool toTarget = call.method == u"compressToTarget";
            if (!toTarget && call.method != u"compress") {
                result.notImplemented();
                return;
            }
            if (call.arguments.typeId() != QMetaType::QVariantMap) {
                result.error(kInvalidArgs, u"Arguments must be a map"_s);
                return;
            }
            if (toTarget)
                compressToTarget(call.arguments.toMap(), result);
            else
                compress(call.arguments.toMap(), result);
        });
}

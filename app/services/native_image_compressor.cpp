/*
 * Sends a photo's path and compression profile to the host over a method channel and turns the
 * answer into a typed result. Files recognised as HEIC, by name or by leading bytes, are refused
 * before the channel is used. Host errors then split in two: an unsupported format becomes an
 * exception meant for the user, while a missing channel or another platform error becomes an empty
 * optional that tells the caller to fall back.
 */
#include "services/native_image_compressor.h"

#include "main/app_runtime.h"

#include <channels/exceptions.h>
#include <channels/method_channel.h>

#include <QFile>
#include <QList>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNativeCompressor, "lumivast.upload.compressor")

using namespace Qt::Literals::StringLiterals;

namespace {

QVariant required(const QVariantMap &map, const QString &key, QMetaType::Type type,
                  QMetaType::Type alternative = QMetaType::UnknownType)
{
    const QVariant value = map.value(key);
    if (value.typeId() != type && value.typeId() != alternative)
        throw std::invalid_argument("compressor reply: \"" + key.toStdString() +
                                    "\" missing or of another type");
    return value;
}

// Text of an error's details for the debug log. A map is written one level deep, in key order, as
// in "{code: 5, path: a.jpg}"; a map nested inside it shows up as empty text.
QString describe(const QVariant &details)
{
    if (!details.isValid() || details.isNull())
        return u"null"_s;
    if (details.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = details.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(it.key() + u": "_s + it.value().toString());
        return u"{"_s + parts.join(u", "_s) + u"}"_s;
    }
    return details.toString();
}

} // namespace

CompressionResult CompressionResult::fromMap(const QVariantMap &map)
{
    CompressionResult result;
    result.outputPath = required(map, u"outputPath"_s, QMetaType::QString).toString();
    // Whole numbers are accepted in either width. A missing value or a double throws instead of
    // turning into 0.
    result.width = required(map, u"width"_s, QMetaType::Int, QMetaType::LongLong).toInt();
    result.height = required(map, u"height"_s, QMetaType::Int, QMetaType::LongLong).toInt();
    result.bytes = required(map, u"bytes"_s, QMetaType::Int, QMetaType::LongLong).toLongLong();
    result.quality = required(map, u"quality"_s, QMetaType::Int, QMetaType::LongLong).toInt();
    // Optional: when absent or not a bool it reads as false and the rest of the reply still
    // counts.
    const QVariant retry = map.value(u"usedRetry"_s);
    result.usedRetry = retry.typeId() == QMetaType::Bool && retry.toBool();
    return result;
}

// The base class is initialised before the members, so its text is built while the parameters
// still hold their values; only then are they moved.
UnsupportedFormatException::UnsupportedFormatException(QString format, QString platform,
                                                       QString message)
    : std::runtime_error(
          (u"UnsupportedFormatException("_s + format + u" on "_s + platform + u"): "_s + message)
              .toStdString())
    , m_format(std::move(format))
    , m_platform(std::move(platform))
    , m_message(std::move(message))
{}

QString UnsupportedFormatException::toString() const
{
    return QString::fromStdString(what());
}

bool NativeImageCompressor::isHeicPath(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(u".heic"_s) || lower.endsWith(u".heif"_s);
}

bool NativeImageCompressor::isHeicFile(const QString &path)
{
    // The name is enough, so such a file is not opened and need not even exist.
    if (isHeicPath(path))
        return true;
    QFile file(path);
    // A file that cannot be opened counts as not HEIC, so `compressToTarget` still hands it to the
    // host.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    // Bytes 0 to 3 are the box size, 4 to 7 its type and 8 to 11 the major brand, so fewer than 12
    // cannot be judged.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    static const QList<QByteArray> brands{"heic", "heix", "hevc", "hevx", "heim",
                                          "heis", "hevm", "hevs", "mif1", "msf1"};
    // Compatible brands start at byte 16, four bytes each. A full 32-byte read compares offsets 8,
    // 16, 20, 24 and 28, so a file with major brand "isom" that lists "heic" at 20 is found too.
    for (qsizetype at = 8; at + 4 <= head.size(); at += 4) {
        if (at != 12 && brands.contains(head.mid(at, 4))) // 12: the minor version
            return true;
    }
    return false;
}

// The parameters are taken by value because the coroutine can outlive the caller's arguments once
// it suspends.
QCoro::Task<std::optional<CompressionResult>>
NativeImageCompressor::compressToTarget(QString inputPath, QString outputPath,
                                        CompressionProfile profile)
{
    if (isHeicFile(inputPath)) {
        throw UnsupportedFormatException(
            u"HEIC"_s, u"this device"_s,
            u"HEIC photos cannot be opened on Windows or Android. On your iPhone: Settings → "
            u"Camera → Formats → Most Compatible."_s);
    }
    const channels::MethodChannel channel(u"com.lumivast/image_compressor"_s,
                                          AppRuntime::messenger());
    // Named values only in the awaited call: GCC 12 destroys temporaries of a co_await
    // expression twice.
    const QString method = u"compressToTarget"_s;
    const QVariant arguments = profile.toChannelArgs(inputPath, outputPath);
    QVariant reply;
    try {
        reply = co_await channel.invokeMethod(method, arguments);
    } catch (const channels::MissingPluginException &) {
        qCDebug(lcNativeCompressor).noquote()
            << u"[NativeImageCompressor] channel missing; caller should fall back"_s;
        co_return std::nullopt;
    } catch (const channels::PlatformException &error) {
        if (error.code() == u"UNSUPPORTED_FORMAT") {
            const QVariantMap details = error.details().toMap();
            const QVariant format = details.value(u"format"_s);
            // A host that names no format is taken to mean HEIC, which also keeps its own message
            // below.
            const QString name =
                format.typeId() == QMetaType::QString ? format.toString() : u"HEIC"_s;
            // Only a HEIC file gets the HEIC advice; anything else simply cannot be read.
            QString message = error.message().isEmpty()
                                  ? u"This image format is not supported on this platform."_s
                                  : error.message();
            // The comparison is exact: "HEIC" keeps the host's text, while "AVIF", or "heic" in
            // lower case, gets `kUnreadable`.
            if (name != u"HEIC"_s)
                message = kUnreadable;
            throw UnsupportedFormatException(name, u"windows"_s, message);
        }
        qCDebug(lcNativeCompressor).noquote()
            << u"[NativeImageCompressor] native compressToTarget failed: "_s + error.code() +
                   u" "_s + error.message() + u" details="_s + describe(error.details());
        co_return std::nullopt;
    }
    if (reply.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    // This runs outside the try block, so an exception from `fromMap` reaches whoever awaits the
    // task and does not become a fallback.
    co_return CompressionResult::fromMap(reply.toMap());
}

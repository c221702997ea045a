#include "services/upload_preparation.h"

#include "config/compression_profiles.h"
#include "models/upload_item_model.h"
#include "models/upload_quality_model.h"
#include "services/image_workers.h"
#include "services/location_metadata.h"
#include "services/native_image_compressor.h"
#include "services/storage_service.h"
#include "utils/private_folder.h"

#include <QCoroFuture>
#include <QDir>
#include <QException>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtConcurrent>

#include <cmath>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcUploadPrep, "lumivast.upload")

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCompressedPrefix = u"compressed_"_s;
const QString kThumbPrefix = u"thumb_"_s;
const QString kFallbackPrefix = u"lv_upload_"_s;
const QString kProbePrefix = u".lv_probe_"_s;

QString s_tempDir; // UI thread only

// QtConcurrent hands a plain std::exception from a worker to the awaiting side as a bare
// QUnhandledException ("std::exception"); this one keeps the text the engine reads.
class WorkerError final : public QException
{
public:
    explicit WorkerError(const char *text)
        : m_text(text)
    {}
    [[nodiscard]] const char *what() const noexcept override { return m_text.c_str(); }
    void raise() const override { throw *this; }
    [[nodiscard]] WorkerError *clone() const override { return new WorkerError(*this); }

private:
    std::string m_text;
};

template<typename Work>
auto onWorker(Work work)
{
    return QtConcurrent::run([work = std::move(work)] {
        try {
            return work();
        } catch (const std::exception &error) {
            throw WorkerError(error.what());
        }
    });
}

QString newName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".jpg"_s;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Failed to read image file");
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Failed to read image file");
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Failed to write compressed image");
}

// The app's own temporary folder, created and proven writable; empty with `error` set when not.
QString usableAppTempDir(QString &error)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) {
        error = u"no cache location"_s;
        return {};
    }
    const QString folder = QDir(base).filePath(u"uploads"_s);
    // Copies of the user's photos: owner-only, as our other folders.
    if (!PrivateFolder::make(folder)) {
        error = u"cannot create the folder"_s;
        return {};
    }
    const QString probe =
        QDir(folder).filePath(kProbePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QFile file(probe);
    const bool written = file.open(QIODevice::WriteOnly) && file.write("ok", 2) == 2;
    file.close();
    if (!written || !QFile::remove(probe)) {
        QFile::remove(probe);
        error = u"probe file could not be written and removed"_s;
        return {};
    }
    return folder;
}

// A file this preparation wrote: our prefix, in the current temporary folder or in one of our
// fallback folders in the system's temporary folder (queued items outlive a restart).
bool isOurTempFile(const QString &path, const QString &prefix)
{
    const QFileInfo info(path);
    if (!info.fileName().startsWith(prefix) || !info.fileName().endsWith(u".jpg"_s))
        return false;
    const QString folder = info.absoluteDir().canonicalPath();
    if (folder.isEmpty())
        return false;
    if (!s_tempDir.isEmpty() && folder == QDir(s_tempDir).canonicalPath())
        return true;
    const QFileInfo parent(folder);
    return parent.fileName().startsWith(kFallbackPrefix) &&
           parent.absolutePath() == QDir(QDir::tempPath()).canonicalPath();
}

void removeIfOurs(const std::optional<QString> &path, const QString &prefix)
{
    if (path && isOurTempFile(*path, prefix) && QFileInfo(*path).isFile())
        QFile::remove(*path);
}

// A name this preparation gives its files.
bool isOurFileName(const QString &name)
{
    return ((name.startsWith(kCompressedPrefix) || name.startsWith(kThumbPrefix)) &&
            name.endsWith(u".jpg"_s)) ||
           name.startsWith(kProbePrefix);
}

// Our files in `folder`, but not `keep`; true when the folder holds nothing else afterwards.
bool sweepFolder(const QString &folder, const QSet<QString> &keep, int &removed)
{
    QDir dir(folder);
    bool empty = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && isOurFileName(entry.fileName()) &&
            !keep.contains(entry.absoluteFilePath()) && QFile::remove(entry.absoluteFilePath())) {
            ++removed;
            continue;
        }
        empty = false;
    }
    return empty;
}

// Fallback target: the profile's long side, the other side following the aspect ratio.
QSize fallbackTarget(QSize source, int longSide)
{
    const int w = source.width();
    const int h = source.height();
    if (w <= 0 || h <= 0 || longSide < 1)
        return source;
    if (w >= h) {
        const int tw = std::min(longSide, w);
        return {tw, int(std::lround(double(tw) * h / w))};
    }
    const int th = std::min(longSide, h);
    return {int(std::lround(double(th) * w / h)), th};
}

QCoro::Task<PreparedUpload> fallbackCompress(QString path, QString output,
                                             CompressionProfile profile, QString tierName)
{
    const QSize source = co_await UploadPreparation::readSourceDimensions(path);
    const QSize target = fallbackTarget(source, profile.maxLongSide());
    const int quality = profile.baselineQuality();
    // Futures are awaited as named values: GCC 12 destroys temporaries of a co_await expression
    // twice.
    QFuture<QByteArray> compressing = onWorker([path, quality, target] {
        return ImageWorkers::compressImage(readFile(path), quality, target.width(),
                                           target.height());
    });
    const QByteArray jpeg = co_await compressing;
    QFuture<void> writing = onWorker([output, jpeg] { writeFile(output, jpeg); });
    co_await writing;
    co_return PreparedUpload{output, jpeg.size(),
                             target.width() < 1 ? source.width() : target.width(),
                             target.height() < 1 ? source.height() : target.height(), tierName};
}

// The file that is sent in place of a source that goes as it is: the source itself, or a copy
// in `output` without the place it was taken (the pixels stay as they are).
QCoro::Task<PreparedUpload> sentAsItIs(QString path, QString output, QSize size, QString tierName)
{
    QFuture<qint64> copying = onWorker([path, output]() -> qint64 {
        const std::optional<QByteArray> stripped =
            LocationMetadata::withoutLocation(readFile(path));
        if (!stripped)
            return -1;
        writeFile(output, *stripped);
        return stripped->size();
    });
    const qint64 copied = co_await copying;
    if (copied < 0)
        co_return PreparedUpload{path, QFileInfo(path).size(), size.width(), size.height(),
                                 tierName};
    co_return PreparedUpload{output, copied, size.width(), size.height(), tierName};
}

} // namespace

bool UploadPreparation::isPlainJpegPath(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(u".jpg"_s) || lower.endsWith(u".jpeg"_s);
}

QString UploadPreparation::resolveUploadTempDir()
{
    if (!s_tempDir.isEmpty() && QFileInfo(s_tempDir).isDir())
        return s_tempDir;
    QString error;
    QString folder = usableAppTempDir(error);
    if (folder.isEmpty()) {
        qCDebug(lcUploadPrep).noquote()
            << u"[Upload] getTemporaryDirectory unusable, falling back to systemTemp: "_s + error;
        QTemporaryDir fallback(QDir(QDir::tempPath()).filePath(kFallbackPrefix + u"XXXXXX"_s));
        fallback.setAutoRemove(false);
        folder = fallback.isValid() ? fallback.path() : QDir::tempPath();
    }
    s_tempDir = folder;
    return s_tempDir;
}

QCoro::Task<QSize> UploadPreparation::readSourceDimensions(QString path)
{
    QFuture<QSize> reading =
        onWorker([path] { return ImageWorkers::readImageDimensions(readFile(path)); });
    co_return co_await reading;
}

QCoro::Task<PreparedUpload> UploadPreparation::compressImage(QString path)
{
    const QualityTier tier =
        StorageService::getUploadQualitySettings<UploadQualitySettings>().imageTier();
    const QString tierName = qualityTierName(tier);
    // By content too: a HEIC photo saved under ".jpg" gets the advice that helps, at every tier,
    // instead of a plain decoding failure.
    QFuture<bool> sniffing =
        QtConcurrent::run([path] { return NativeImageCompressor::isHeicFile(path); });
    if (co_await sniffing) {
        throw UnsupportedFormatException(
            u"HEIC"_s, u"this device"_s,
            u"HEIC photos can only be opened on iPhone and macOS. On your iPhone: Settings → "
            u"Camera → Formats → Most Compatible."_s);
    }
    if (tier == QualityTier::Original) {
        const QSize size = co_await readSourceDimensions(path);
        const QString output = QDir(resolveUploadTempDir()).filePath(newName(kCompressedPrefix));
        co_return co_await sentAsItIs(path, output, size, tierName);
    }
    const CompressionProfile profile =
        tier == QualityTier::Medium ? CompressionProfiles::medium : CompressionProfiles::low;
    const QString output = QDir(resolveUploadTempDir()).filePath(newName(kCompressedPrefix));

    const qint64 sourceBytes = QFileInfo(path).size();
    if (isPlainJpegPath(path) && sourceBytes <= profile.targetBytes()) {
        // Reading the size also decodes the file: a damaged JPEG is never sent as it is.
        const QSize size = co_await readSourceDimensions(path);
        if (std::max(size.width(), size.height()) <= profile.maxLongSide())
            co_return co_await sentAsItIs(path, output, size, tierName);
    }

    std::optional<CompressionResult> native;
    try {
        native = co_await NativeImageCompressor::compressToTarget(path, output, profile);
    } catch (const UnsupportedFormatException &) {
        QFile::remove(output);
        throw;
    } catch (const std::exception &error) {
        qCDebug(lcUploadPrep).noquote()
            << u"[Upload] NativeImageCompressor.compressToTarget failed: "_s +
                   QString::fromUtf8(error.what());
    }
    if (native) {
        qCDebug(lcUploadPrep).noquote()
            << u"compressToTarget ok: %1 bytes, Q=%2, retry=%3, %4x%5"_s.arg(native->bytes)
                   .arg(native->quality)
                   .arg(native->usedRetry ? u"true"_s : u"false"_s)
                   .arg(native->width)
                   .arg(native->height);
        co_return PreparedUpload{native->outputPath, native->bytes, native->width, native->height,
                                 tierName};
    }
    // A failed native call may have left part of its output; the fallback writes its own.
    QFile::remove(output);
    co_return co_await fallbackCompress(path, output, profile, tierName);
}

QCoro::Task<QString> UploadPreparation::generateThumbnail(QString compressedPath)
{
    const QString thumbnail = QDir(resolveUploadTempDir()).filePath(newName(kThumbPrefix));
    try {
        const std::optional<CompressionResult> native =
            co_await NativeImageCompressor::compressToTarget(compressedPath, thumbnail,
                                                             CompressionProfiles::thumbnail);
        if (native)
            co_return native->outputPath;
    } catch (const UnsupportedFormatException &) {
        // The in-process decoder below gives its own answer for this file.
    } catch (const std::exception &error) {
        qCDebug(lcUploadPrep).noquote()
            << u"[Upload] native thumbnail failed: "_s + QString::fromUtf8(error.what());
    }
    QFile::remove(thumbnail); // what a failed native call left
    QFuture<QByteArray> making = onWorker([compressedPath] {
        return ImageWorkers::generateThumbnail(readFile(compressedPath), 400, 50);
    });
    const QByteArray jpeg = co_await making;
    QFuture<void> writing = onWorker([thumbnail, jpeg] { writeFile(thumbnail, jpeg); });
    co_await writing;
    co_return thumbnail;
}

void UploadPreparation::cleanupTempFiles(const UploadItemModel &item)
{
    removeIfOurs(item.compressedPath, kCompressedPrefix);
    removeIfOurs(item.thumbnailPath, kThumbPrefix);
}

QCoro::Task<int> UploadPreparation::sweepLeftovers(QSet<QString> keep)
{
    // Only our folders: the current one (when known), the cache folder it would be, and the
    // fallback folders in the system's temporary folder.
    QStringList folders;
    if (!s_tempDir.isEmpty())
        folders.append(s_tempDir);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        folders.append(QDir(cache).filePath(u"uploads"_s));
    const QString current =
        s_tempDir.isEmpty() ? QString() : QFileInfo(s_tempDir).canonicalFilePath();
    QFuture<int> sweeping = QtConcurrent::run([folders, keep, current] {
        int removed = 0;
        for (const QString &folder : folders)
            sweepFolder(folder, keep, removed);
        const QFileInfoList fallbacks =
            QDir(QDir::tempPath())
                .entryInfoList({kFallbackPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &fallback : fallbacks) {
            if (fallback.isSymLink())
                continue;
#ifdef Q_OS_UNIX
            // The system's temporary folder is shared: another user's folder is not ours.
            if (fallback.ownerId() != ::getuid())
                continue;
#endif
            const QString path = fallback.canonicalFilePath();
            if (sweepFolder(path, keep, removed) && path != current)
                QDir().rmdir(path);
        }
        return removed;
    });
    co_return co_await sweeping;
}

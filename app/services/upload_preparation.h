#pragma once

#include <QCoroTask>
#include <QSet>
#include <QSize>
#include <QString>

struct UploadItemModel;

/// What preparation hands to the upload engine for one photo.
struct PreparedUpload
{
    QString localPath; ///< the file to send as the original
    qint64 size = 0;
    int width = 0;
    int height = 0;
    QString tierName; ///< "low", "medium" or "original"
};

/// Turns a picked file into the file that is sent and its thumbnail: natively through the host's
/// compressor, in process when that is missing or fails, or not at all when the source already
/// fits. Owns the upload temporary folder. UI thread; the pixel work runs on workers.
class UploadPreparation final
{
public:
    UploadPreparation() = delete;

    /// Compresses `path` to the stored quality tier (read afresh). Throws
    /// UnsupportedFormatException for HEIC and std::runtime_error for files that do not decode.
    [[nodiscard]] static QCoro::Task<PreparedUpload> compressImage(QString path);
    /// A thumbnail of `compressedPath` in the temporary folder; returns its path.
    [[nodiscard]] static QCoro::Task<QString> generateThumbnail(QString compressedPath);
    /// The upright size of the image at `path`, after checking that the whole file decodes.
    [[nodiscard]] static QCoro::Task<QSize> readSourceDimensions(QString path);
    [[nodiscard]] static bool isPlainJpegPath(const QString &path);

    /// The folder compressed files and thumbnails go to: the app's cache folder when it can be
    /// written, else a new "lv_upload_" folder in the system's temporary folder. Remembered
    /// while it exists.
    [[nodiscard]] static QString resolveUploadTempDir();
    /// Deletes the item's compressed file and thumbnail when this preparation wrote them. A
    /// user's own file is never deleted, also when it was sent as it is. Failures are ignored.
    static void cleanupTempFiles(const UploadItemModel &item);
    /// Deletes what runs before this one left behind (a killed process, a crash): the files this
    /// preparation names ("compressed_", "thumb_", probes) in its folders, except `keep` (the
    /// files of items still queued), and fallback folders left empty. Runs on a worker; answers
    /// how many files went.
    [[nodiscard]] static QCoro::Task<int> sweepLeftovers(QSet<QString> keep);
};

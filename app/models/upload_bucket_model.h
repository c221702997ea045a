#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// Where a bucket's photos go.
enum class UploadBucketKind
{
    allPhotos, ///< the group, without a folder
    dbFolder,  ///< an existing folder of the group
    local,     ///< a new folder, created under the bucket's name when the upload starts
};

/// A named batch of picked files on the upload panel. Never persisted.
struct UploadBucket
{
    static inline const QString kAllPhotosId = QStringLiteral("__all_photos__");

    QString id;
    UploadBucketKind kind = UploadBucketKind::allPhotos;
    QString name;
    std::optional<QString> folderId;
    QStringList paths; ///< insertion order, no duplicates
    bool scanning = false;
    std::optional<QString> sourceFolderPath;

    /// The group's main photo list: id "__all_photos__", name "All Photos".
    [[nodiscard]] static UploadBucket allPhotos();
    /// A new folder to be created at upload time.
    [[nodiscard]] static UploadBucket local(QString id, QString name,
                                            std::optional<QString> sourceFolderPath = std::nullopt);

    /// Adds `path` unless it is already there; true when added.
    bool addPath(const QString &path);
};

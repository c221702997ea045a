#pragma once

#include "models/upload_status.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

/// One photo on its way into a group. Mutable: the upload engine owns the live items and moves
/// their status and progress in place; screens read them. Only the fields with a JSON key are
/// persisted with the queue.
struct UploadItemModel
{
    /// Named values of the constructor besides the required ones.
    struct Options
    {
        std::optional<QDateTime> createdAt = std::nullopt; ///< default: now
        std::optional<QString> errorMessage = std::nullopt;
        std::optional<QString> groupName = std::nullopt;
        int retryCount = 0;
        UploadStatus status = UploadStatus::Pending;
    };

    UploadItemModel(QString id, QString localPath, QString groupId, std::optional<QString> folderId,
                    QString mediaType, std::optional<QString> compressedPath, Options options);
    UploadItemModel(QString id, QString localPath, QString groupId, std::optional<QString> folderId,
                    QString mediaType, std::optional<QString> compressedPath)
        : UploadItemModel(std::move(id), std::move(localPath), std::move(groupId),
                          std::move(folderId), std::move(mediaType), std::move(compressedPath),
                          Options())
    {}

    /// Throws std::invalid_argument when a key holds a value of another JSON type; the store then
    /// reads the whole queue as empty.
    [[nodiscard]] static UploadItemModel fromJson(const QJsonObject &json);
    /// The persisted keys in order; "groupName" and "compressedPath" only when present,
    /// "folderId" and "errorMessage" always (null when absent).
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] bool isImage() const { return mediaType == QStringLiteral("image"); }

    QString id;
    QString localPath;
    QString groupId;
    std::optional<QString> groupName;
    std::optional<QString> folderId;
    QString mediaType;
    UploadStatus status;
    int retryCount = 0;
    std::optional<QString> errorMessage;
    QDateTime createdAt;
    double progress = 0;
    std::optional<QString> fileHash;
    std::optional<QString> originalKey;
    std::optional<QString> thumbKey;
    std::optional<QString> originalPutUrl;
    std::optional<QString> thumbPutUrl;
    std::optional<QString> compressedPath;
    std::optional<QString> thumbnailPath;
    std::optional<qint64> fileSize;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QString> photoId;
    std::optional<QString> takenAt;
    QString mediaQuality = QStringLiteral("low");
    int autoRetryCount = 0;
    std::optional<QDateTime> nextAttemptAt;
    /// Not persisted: held back because the system reports no network.
    bool waitingForNetwork = false;
};

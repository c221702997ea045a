#pragma once

#include "models/group_section.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One photo of a group.
class PhotoModel final
{
    Q_GADGET
    QML_VALUE_TYPE(photoModel)
    Q_PROPERTY(QString photoId READ photoId CONSTANT)
    Q_PROPERTY(QString groupId READ groupId CONSTANT)
    Q_PROPERTY(QString uploadedBy READ uploadedBy CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    Q_PROPERTY(QVariant thumbUrl READ thumbUrlValue CONSTANT)
    Q_PROPERTY(QString thumbOrImageUrl READ thumbOrImageUrl CONSTANT)
    Q_PROPERTY(QVariant folderId READ folderIdValue CONSTANT)
    Q_PROPERTY(QStringList faceIds READ faceIds CONSTANT)
    Q_PROPERTY(QVariant width READ widthValue CONSTANT)
    Q_PROPERTY(QVariant height READ heightValue CONSTANT)
    Q_PROPERTY(QVariant fileSize READ fileSizeValue CONSTANT)
    Q_PROPERTY(QString processingStatus READ processingStatus CONSTANT)
    Q_PROPERTY(bool isDeleted READ isDeleted CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(QVariant takenAt READ takenAtValue CONSTANT)
    Q_PROPERTY(QVariant uploadedByName READ uploadedByNameValue CONSTANT)
    Q_PROPERTY(QString mediaType READ mediaType CONSTANT)
    Q_PROPERTY(QVariant compressedSize READ compressedSizeValue CONSTANT)
    Q_PROPERTY(int creditCostAtUpload READ creditCostAtUpload CONSTANT)
    Q_PROPERTY(bool isFavourite READ isFavourite CONSTANT)
    Q_PROPERTY(bool isHidden READ isHidden CONSTANT)

public:
    /// Flags to replace in `copyWith`; unset ones keep their value. No other field changes.
    struct Changes
    {
        std::optional<bool> isDeleted = std::nullopt;
        std::optional<bool> isFavourite = std::nullopt;
        std::optional<bool> isHidden = std::nullopt;
    };

    PhotoModel() = default;

    /// Reads a photo row. Face ids come from "face_ids", else from the "faces" objects; the
    /// uploader's name from "uploaded_by_name", else from the embedded "users"/"user" row; the
    /// signed-in user's "photo_user_flags" override the row's favourite and hidden flags. Throws
    /// std::invalid_argument naming the key when a value has the wrong type.
    [[nodiscard]] static PhotoModel fromJson(const QJsonObject &json);
    /// "photo_id" to "credit_cost_at_upload"; the dates, the uploader's name and the per-user
    /// flags are not written. Absent values as null.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] PhotoModel copyWith(const Changes &changes) const;
    /// This photo as listed in `section`: favourites, hidden and deleted photos carry their flag
    /// whatever the row said; the other sections leave it as read.
    [[nodiscard]] PhotoModel withSectionFlag(GroupSection section) const;

    [[nodiscard]] const QString &photoId() const { return m_photoId; }
    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    /// The uploader's user id.
    [[nodiscard]] const QString &uploadedBy() const { return m_uploadedBy; }
    /// A media path or an absolute address of the full image.
    [[nodiscard]] const QString &imageUrl() const { return m_imageUrl; }
    [[nodiscard]] const std::optional<QString> &thumbUrl() const { return m_thumbUrl; }
    /// The thumbnail, or the full image for a photo without one.
    [[nodiscard]] QString thumbOrImageUrl() const { return m_thumbUrl.value_or(m_imageUrl); }
    [[nodiscard]] const std::optional<QString> &folderId() const { return m_folderId; }
    [[nodiscard]] const QStringList &faceIds() const { return m_faceIds; }
    [[nodiscard]] std::optional<int> width() const { return m_width; }
    [[nodiscard]] std::optional<int> height() const { return m_height; }
    /// Bytes.
    [[nodiscard]] std::optional<qint64> fileSize() const { return m_fileSize; }
    /// "done" unless the service says otherwise; the grid marks "pending" and "failed".
    [[nodiscard]] const QString &processingStatus() const { return m_processingStatus; }
    [[nodiscard]] bool isDeleted() const { return m_isDeleted; }
    [[nodiscard]] const std::optional<QString> &createdAt() const { return m_createdAt; }
    [[nodiscard]] const std::optional<QString> &takenAt() const { return m_takenAt; }
    [[nodiscard]] const std::optional<QString> &uploadedByName() const { return m_uploadedByName; }
    [[nodiscard]] const QString &mediaType() const { return m_mediaType; }
    /// Bytes.
    [[nodiscard]] std::optional<qint64> compressedSize() const { return m_compressedSize; }
    [[nodiscard]] int creditCostAtUpload() const { return m_creditCostAtUpload; }
    [[nodiscard]] bool isFavourite() const { return m_isFavourite; }
    [[nodiscard]] bool isHidden() const { return m_isHidden; }

    bool operator==(const PhotoModel &) const = default;

private:
    [[nodiscard]] QVariant thumbUrlValue() const;
    [[nodiscard]] QVariant folderIdValue() const;
    [[nodiscard]] QVariant widthValue() const;
    [[nodiscard]] QVariant heightValue() const;
    [[nodiscard]] QVariant fileSizeValue() const;
    [[nodiscard]] QVariant createdAtValue() const;
    [[nodiscard]] QVariant takenAtValue() const;
    [[nodiscard]] QVariant uploadedByNameValue() const;
    [[nodiscard]] QVariant compressedSizeValue() const;

    QString m_photoId;
    QString m_groupId;
    QString m_uploadedBy;
    QString m_imageUrl;
    std::optional<QString> m_thumbUrl;
    std::optional<QString> m_folderId;
    QStringList m_faceIds;
    std::optional<int> m_width;
    std::optional<int> m_height;
    std::optional<qint64> m_fileSize;
    QString m_processingStatus = QStringLiteral("done");
    bool m_isDeleted = false;
    std::optional<QString> m_createdAt;
    std::optional<QString> m_takenAt;
    std::optional<QString> m_uploadedByName;
    QString m_mediaType = QStringLiteral("image");
    std::optional<qint64> m_compressedSize;
    int m_creditCostAtUpload = 1;
    bool m_isFavourite = false;
    bool m_isHidden = false;
};

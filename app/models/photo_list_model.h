#pragma once

#include "models/photo_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

/// A list of photos as a grid or a viewer shows them. Its owner changes it; views only read.
class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a photo screen's controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        PhotoIdRole = Qt::UserRole + 1,
        ImageUrlRole,
        ThumbUrlRole,
        ProcessingStatusRole,
        IsFavouriteRole,
        IsHiddenRole,
        IsDeletedRole,
        PhotoRole,
    };

    explicit PhotoListModel(QObject *parent = nullptr);

    [[nodiscard]] const QList<PhotoModel> &photos() const { return m_photos; }
    [[nodiscard]] int count() const { return int(m_photos.size()); }

    void setPhotos(QList<PhotoModel> photos);
    void append(const QList<PhotoModel> &photos);
    /// Replaces the first photo with the same id; false when there is none.
    bool replace(const PhotoModel &photo);
    /// Removes every photo with this id.
    void removeId(const QString &photoId);
    void removeAt(int row);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<PhotoModel> m_photos;
};

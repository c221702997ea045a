#include "models/photo_list_model.h"

PhotoListModel::PhotoListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void PhotoListModel::setPhotos(QList<PhotoModel> photos)
{
    const int before = count();
    beginResetModel();
    m_photos = std::move(photos);
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
}

void PhotoListModel::append(const QList<PhotoModel> &photos)
{
    if (photos.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(photos.size()) - 1);
    m_photos.append(photos);
    endInsertRows();
    Q_EMIT countChanged();
}

bool PhotoListModel::replace(const PhotoModel &photo)
{
    for (int row = 0; row < count(); ++row) {
        if (m_photos.at(row).photoId() == photo.photoId()) {
            m_photos[row] = photo;
            Q_EMIT dataChanged(index(row), index(row));
            return true;
        }
    }
    return false;
}

void PhotoListModel::removeId(const QString &photoId)
{
    for (int row = count() - 1; row >= 0; --row) {
        if (m_photos.at(row).photoId() == photoId)
            removeAt(row);
    }
}

void PhotoListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_photos.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

int PhotoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PhotoListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PhotoModel &photo = m_photos.at(index.row());
    switch (role) {
    case PhotoIdRole:
        return photo.photoId();
    case ImageUrlRole:
        return photo.imageUrl();
    case ThumbUrlRole:
        return photo.thumbOrImageUrl();
    case ProcessingStatusRole:
        return photo.processingStatus();
    case IsFavouriteRole:
        return photo.isFavourite();
    case IsHiddenRole:
        return photo.isHidden();
    case IsDeletedRole:
        return photo.isDeleted();
    case PhotoRole:
        return QVariant::fromValue(photo);
    default:
        return {};
    }
}

QHash<int, QByteArray> PhotoListModel::roleNames() const
{
    return {{PhotoIdRole, "photoId"},         {ImageUrlRole, "imageUrl"},
            {ThumbUrlRole, "thumbUrl"},       {ProcessingStatusRole, "processingStatus"},
            {IsFavouriteRole, "isFavourite"}, {IsHiddenRole, "isHidden"},
            {IsDeletedRole, "isDeleted"},     {PhotoRole, "photo"}};
}

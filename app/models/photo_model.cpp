#include "models/photo_model.h"

#include "models/row_reader.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList readFaceIds(const RowReader &row)
{
    if (const std::optional<QStringList> ids = row.optionalTextArray(u"face_ids"_s))
        return *ids;
    // Rows that embed the face table carry objects instead of a plain id list.
    const QJsonValue faces = row.value(u"faces"_s);
    QStringList ids;
    if (!faces.isArray())
        return ids;
    for (const QJsonValue face : faces.toArray()) {
        if (!face.isObject())
            continue;
        const QString id = jsonValueText(face.toObject().value(u"face_id"_s));
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

std::optional<QString> readUploaderName(const RowReader &row)
{
    if (row.has(u"uploaded_by_name"_s))
        return row.optionalText(u"uploaded_by_name"_s);
    const QJsonValue user = row.has(u"users"_s) ? row.value(u"users"_s) : row.value(u"user"_s);
    if (!user.isObject())
        return std::nullopt;
    return RowReader(user.toObject(), "photo uploader").optionalText(u"name"_s);
}

// The signed-in user's own flags, embedded as a one-row list or as the row itself.
void applyUserFlags(const RowReader &row, bool &isFavourite, bool &isHidden)
{
    QJsonValue flags = row.value(u"photo_user_flags"_s);
    if (flags.isArray() && !flags.toArray().isEmpty())
        flags = flags.toArray().first();
    if (!flags.isObject())
        return;
    const RowReader flagRow(flags.toObject(), "photo user flags");
    isFavourite = flagRow.boolean(u"is_favourite"_s, isFavourite);
    isHidden = flagRow.boolean(u"is_hidden"_s, isHidden);
}

} // namespace

PhotoModel PhotoModel::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "photo");
    PhotoModel photo;
    photo.m_photoId = row.text(u"photo_id"_s);
    photo.m_groupId = row.text(u"group_id"_s);
    photo.m_uploadedBy = row.text(u"uploaded_by"_s);
    photo.m_imageUrl = row.text(u"image_url"_s);
    photo.m_thumbUrl = row.optionalText(u"thumb_url"_s);
    photo.m_folderId = row.optionalText(u"folder_id"_s);
    photo.m_faceIds = readFaceIds(row);
    photo.m_width = row.optionalInt(u"width"_s);
    photo.m_height = row.optionalInt(u"height"_s);
    photo.m_fileSize = row.optionalInt64(u"file_size"_s);
    photo.m_processingStatus = row.text(u"processing_status"_s, u"done"_s);
    photo.m_isDeleted = row.boolean(u"is_deleted"_s, false);
    photo.m_createdAt = row.optionalText(u"created_at"_s);
    photo.m_takenAt = row.optionalText(u"taken_at"_s);
    photo.m_uploadedByName = readUploaderName(row);
    photo.m_mediaType = row.text(u"media_type"_s, u"image"_s);
    photo.m_compressedSize = row.optionalInt64(u"compressed_size"_s);
    photo.m_creditCostAtUpload = row.integer(u"credit_cost_at_upload"_s, 1);
    photo.m_isFavourite = row.boolean(u"is_favourite"_s, false);
    photo.m_isHidden = row.boolean(u"is_hidden"_s, false);
    applyUserFlags(row, photo.m_isFavourite, photo.m_isHidden);
    return photo;
}

QJsonObject PhotoModel::toJson() const
{
    QJsonObject json;
    json.insert(u"photo_id"_s, m_photoId);
    json.insert(u"group_id"_s, m_groupId);
    json.insert(u"uploaded_by"_s, m_uploadedBy);
    json.insert(u"image_url"_s, m_imageUrl);
    json.insert(u"thumb_url"_s, jsonOrNull(m_thumbUrl));
    json.insert(u"folder_id"_s, jsonOrNull(m_folderId));
    json.insert(u"face_ids"_s, QJsonArray::fromStringList(m_faceIds));
    json.insert(u"width"_s, jsonOrNull(m_width));
    json.insert(u"height"_s, jsonOrNull(m_height));
    json.insert(u"file_size"_s, jsonOrNull(m_fileSize));
    json.insert(u"processing_status"_s, m_processingStatus);
    json.insert(u"is_deleted"_s, m_isDeleted);
    json.insert(u"media_type"_s, m_mediaType);
    json.insert(u"compressed_size"_s, jsonOrNull(m_compressedSize));
    json.insert(u"credit_cost_at_upload"_s, m_creditCostAtUpload);
    return json;
}

PhotoModel PhotoModel::copyWith(const Changes &changes) const
{
    PhotoModel photo = *this;
    photo.m_isDeleted = changes.isDeleted.value_or(m_isDeleted);
    photo.m_isFavourite = changes.isFavourite.value_or(m_isFavourite);
    photo.m_isHidden = changes.isHidden.value_or(m_isHidden);
    return photo;
}

PhotoModel PhotoModel::withSectionFlag(GroupSection section) const
{
    switch (section) {
    case GroupSection::myFavourites:
        return copyWith({.isFavourite = true});
    case GroupSection::hiddenPhotos:
        return copyWith({.isHidden = true});
    case GroupSection::deletedPhotos:
        return copyWith({.isDeleted = true});
    case GroupSection::myPhotos:
    case GroupSection::folders:
        break;
    }
    return *this;
}

QVariant PhotoModel::thumbUrlValue() const
{
    return variantOrUndefined(m_thumbUrl);
}

QVariant PhotoModel::folderIdValue() const
{
    return variantOrUndefined(m_folderId);
}

QVariant PhotoModel::widthValue() const
{
    return variantOrUndefined(m_width);
}

QVariant PhotoModel::heightValue() const
{
    return variantOrUndefined(m_height);
}

QVariant PhotoModel::fileSizeValue() const
{
    return variantOrUndefined(m_fileSize);
}

QVariant PhotoModel::createdAtValue() const
{
    return variantOrUndefined(m_createdAt);
}

QVariant PhotoModel::takenAtValue() const
{
    return variantOrUndefined(m_takenAt);
}

QVariant PhotoModel::uploadedByNameValue() const
{
    return variantOrUndefined(m_uploadedByName);
}

QVariant PhotoModel::compressedSizeValue() const
{
    return variantOrUndefined(m_compressedSize);
}

#include "models/upload_item_model.h"

#include <QJsonValue>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

[[noreturn]] void wrongType(const QString &key)
{
    throw std::invalid_argument("upload item: \"" + key.toStdString() + "\" has the wrong type");
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongType(key);
    return value.toString();
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

UploadItemModel::UploadItemModel(QString id, QString localPath, QString groupId,
                                 std::optional<QString> folderId, QString mediaType,
                                 std::optional<QString> compressedPath, Options options)
    : id(std::move(id))
    , localPath(std::move(localPath))
    , groupId(std::move(groupId))
    , groupName(std::move(options.groupName))
    , folderId(std::move(folderId))
    , mediaType(std::move(mediaType))
    , status(std::move(options.status))
    , retryCount(options.retryCount)
    , errorMessage(std::move(options.errorMessage))
    , createdAt(options.createdAt.value_or(QDateTime::currentDateTime()))
    , compressedPath(std::move(compressedPath))
{}

UploadItemModel UploadItemModel::fromJson(const QJsonObject &json)
{
    Options options;
    options.groupName = optionalText(json, u"groupName"_s);
    options.errorMessage = optionalText(json, u"errorMessage"_s);
    if (const std::optional<QString> status = optionalText(json, u"status"_s))
        options.status = UploadStatus::fromText(*status);
    const QJsonValue retry = json.value(u"retryCount"_s);
    if (!retry.isUndefined() && !retry.isNull()) {
        if (!retry.isDouble() || double(retry.toInteger()) != retry.toDouble())
            wrongType(u"retryCount"_s);
        options.retryCount = int(retry.toInteger());
    }
    // A creation time that does not parse is not worth losing the item for: it becomes now.
    const std::optional<QString> created = optionalText(json, u"createdAt"_s);
    if (created) {
        const QDateTime parsed = QDateTime::fromString(*created, Qt::ISODateWithMs);
        if (parsed.isValid())
            options.createdAt = parsed;
    }
    return UploadItemModel(optionalText(json, u"id"_s).value_or(QString()),
                           optionalText(json, u"localPath"_s).value_or(QString()),
                           optionalText(json, u"groupId"_s).value_or(QString()),
                           optionalText(json, u"folderId"_s),
                           optionalText(json, u"mediaType"_s).value_or(u"image"_s),
                           optionalText(json, u"compressedPath"_s), std::move(options));
}

QJsonObject UploadItemModel::toJson() const
{
    // QJsonObject keeps keys sorted; the order the record lists them in is the writer's, and
    // readers look keys up by name.
    QJsonObject json;
    json.insert(u"id"_s, id);
    json.insert(u"localPath"_s, localPath);
    json.insert(u"groupId"_s, groupId);
    if (groupName)
        json.insert(u"groupName"_s, *groupName);
    json.insert(u"folderId"_s, orNull(folderId));
    json.insert(u"mediaType"_s, mediaType);
    json.insert(u"status"_s, status.text());
    json.insert(u"retryCount"_s, retryCount);
    json.insert(u"errorMessage"_s, orNull(errorMessage));
    json.insert(u"createdAt"_s, createdAt.toString(Qt::ISODateWithMs));
    if (compressedPath)
        json.insert(u"compressedPath"_s, *compressedPath);
    return json;
}

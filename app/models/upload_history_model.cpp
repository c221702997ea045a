#include "models/upload_history_model.h"

using namespace Qt::Literals::StringLiterals;

namespace {

int count(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isDouble() ? int(value.toInteger()) : 0;
}

} // namespace

UploadHistoryModel::UploadHistoryModel(QString groupId, QString groupName, int completedCount,
                                       int duplicateCount, int failedCount, int totalCount,
                                       QDateTime completedAt)
    : m_groupId(std::move(groupId))
    , m_groupName(std::move(groupName))
    , m_completedCount(completedCount)
    , m_duplicateCount(duplicateCount)
    , m_failedCount(failedCount)
    , m_totalCount(totalCount)
    , m_completedAt(std::move(completedAt))
{}

UploadHistoryModel UploadHistoryModel::fromJson(const QJsonObject &json)
{
    const QDateTime completed =
        QDateTime::fromString(json.value(u"completedAt"_s).toString(), Qt::ISODateWithMs);
    const QJsonValue name = json.value(u"groupName"_s);
    return UploadHistoryModel(json.value(u"groupId"_s).toString(),
                              name.isString() ? name.toString() : u"Unknown"_s,
                              count(json, u"completedCount"_s), count(json, u"duplicateCount"_s),
                              count(json, u"failedCount"_s), count(json, u"totalCount"_s),
                              completed.isValid() ? completed : QDateTime::currentDateTime());
}

QJsonObject UploadHistoryModel::toJson() const
{
    QJsonObject json;
    json.insert(u"groupId"_s, m_groupId);
    json.insert(u"groupName"_s, m_groupName);
    json.insert(u"completedCount"_s, m_completedCount);
    json.insert(u"duplicateCount"_s, m_duplicateCount);
    json.insert(u"failedCount"_s, m_failedCount);
    json.insert(u"totalCount"_s, m_totalCount);
    json.insert(u"completedAt"_s, m_completedAt.toString(Qt::ISODateWithMs));
    return json;
}

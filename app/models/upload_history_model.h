#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

/// A per-group summary of a finished upload batch, kept for seven days under "upload_history".
class UploadHistoryModel final
{
public:
    UploadHistoryModel(QString groupId, QString groupName, int completedCount, int duplicateCount,
                       int failedCount, int totalCount, QDateTime completedAt);

    /// Missing or mistyped values take their defaults; an unreadable "completedAt" is now.
    [[nodiscard]] static UploadHistoryModel fromJson(const QJsonObject &json);
    /// All seven keys.
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] const QString &groupName() const { return m_groupName; }
    [[nodiscard]] int completedCount() const { return m_completedCount; }
    [[nodiscard]] int duplicateCount() const { return m_duplicateCount; }
    [[nodiscard]] int failedCount() const { return m_failedCount; }
    [[nodiscard]] int totalCount() const { return m_totalCount; }
    [[nodiscard]] const QDateTime &completedAt() const { return m_completedAt; }

private:
    QString m_groupId;
    QString m_groupName;
    int m_completedCount;
    int m_duplicateCount;
    int m_failedCount;
    int m_totalCount;
    QDateTime m_completedAt;
};

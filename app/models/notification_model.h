#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

/// One row of the user's `notifications`: what the service told them. The client reads, marks
/// and deletes them; it never writes a record back whole.
class NotificationModel final
{
public:
    NotificationModel() = default;

    /// Reads one row. Missing strings are empty, a missing type is "general", a missing read flag
    /// false; an unreadable `created_at` counts as missing. Throws std::invalid_argument naming
    /// the key when a value has the wrong JSON type.
    [[nodiscard]] static NotificationModel fromJson(const QJsonObject &json);

    [[nodiscard]] const QString &notificationId() const { return m_notificationId; }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const QString &notificationType() const { return m_notificationType; }
    [[nodiscard]] const std::optional<QString> &relatedEntityType() const
    {
        return m_relatedEntityType;
    }
    [[nodiscard]] const std::optional<QString> &relatedEntityId() const
    {
        return m_relatedEntityId;
    }
    [[nodiscard]] bool isRead() const { return m_isRead; }
    [[nodiscard]] const std::optional<QDateTime> &createdAt() const { return m_createdAt; }

    /// The same notification with the read flag set.
    [[nodiscard]] NotificationModel asRead() const;

    bool operator==(const NotificationModel &) const = default;

private:
    QString m_notificationId;
    QString m_title;
    QString m_message;
    QString m_notificationType = QStringLiteral("general");
    std::optional<QString> m_relatedEntityType;
    std::optional<QString> m_relatedEntityId;
    bool m_isRead = false;
    std::optional<QDateTime> m_createdAt;
};

/// How a notification type looks and what opening it is about.
struct NotificationKind
{
    enum class Opens
    {
        /// The group it names, or nothing when it names none.
        RelatedEntity,
        /// The plan and its credits.
        Credits,
        /// Buying a subscription or an add-on.
        AddOn,
        /// The purchases.
        Transactions,
    };

    /// A Material Icons name.
    QString icon;
    QColor color;
    Opens opens = Opens::RelatedEntity;

    /// The look and target of `notificationType`; unknown types get the bell in grey.
    [[nodiscard]] static NotificationKind of(const QString &notificationType);
};

/// "Just now", "5m ago", "3h ago", "4d ago", from a week on the date as "08 Dec 2026" (English
/// months, the date in local time); "" without a time. A time ahead of `now` is "Just now".
[[nodiscard]] QString notificationTimeLabel(const std::optional<QDateTime> &created,
                                            const QDateTime &now);

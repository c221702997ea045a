#include "models/notification_model.h"

#include "models/row_reader.h"

#include <QHash>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

NotificationModel NotificationModel::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "notification");
    NotificationModel notification;
    notification.m_notificationId = row.text(u"notification_id"_s);
    notification.m_title = row.text(u"title"_s);
    notification.m_message = row.text(u"message"_s);
    notification.m_notificationType = row.text(u"notification_type"_s, u"general"_s);
    notification.m_relatedEntityType = row.optionalText(u"related_entity_type"_s);
    notification.m_relatedEntityId = row.optionalText(u"related_entity_id"_s);
    notification.m_isRead = row.boolean(u"is_read"_s, false);
    if (const std::optional<QString> created = row.optionalText(u"created_at"_s)) {
        const QDateTime parsed = QDateTime::fromString(*created, Qt::ISODateWithMs);
        if (parsed.isValid())
            notification.m_createdAt = parsed;
    }
    return notification;
}

NotificationModel NotificationModel::asRead() const
{
    NotificationModel copy = *this;
    copy.m_isRead = true;
    return copy;
}

NotificationKind NotificationKind::of(const QString &notificationType)
{
    using enum Opens;
    static const QColor cyan(0x00, 0xD4, 0xFF);
    static const QColor green(0x00, 0xFF, 0x87);
    static const QColor grey(0x9C, 0xA3, 0xAF);
    static const QString bell = u"notifications"_s;
    static const QHash<QString, NotificationKind> kinds{
        {u"member_joined"_s, {u"person_add"_s, cyan, RelatedEntity}},
        {u"photo_uploaded"_s, {u"photo"_s, green, RelatedEntity}},
        {u"group_created"_s, {u"group_add"_s, green, RelatedEntity}},
        {u"face_detected"_s, {u"face"_s, cyan, RelatedEntity}},
        {u"plan_activated"_s, {u"stars"_s, QColor(0x28, 0xC8, 0x40), Credits}},
        {u"plan_expiring"_s, {u"schedule"_s, QColor(0xFF, 0xBD, 0x2E), RelatedEntity}},
        {u"reward"_s, {u"monetization_on"_s, QColor(0xF5, 0x9E, 0x0B), RelatedEntity}},
        {u"credits_added"_s, {bell, grey, Credits}},
        {u"subscription_renewed"_s, {bell, grey, Credits}},
        {u"plan_expired"_s, {bell, grey, AddOn}},
        {u"payment_failed"_s, {bell, grey, AddOn}},
        {u"subscription_paused"_s, {bell, grey, Transactions}},
        {u"subscription_resumed"_s, {bell, grey, Transactions}},
        {u"subscription_cancelled"_s, {bell, grey, Transactions}},
        {u"payment_refunded"_s, {bell, grey, Transactions}},
        {u"subscription_revoked"_s, {bell, grey, Transactions}},
    };
    return kinds.value(notificationType, {bell, grey, RelatedEntity});
}

QString notificationTimeLabel(const std::optional<QDateTime> &created, const QDateTime &now)
{
    if (!created)
        return {};
    const qint64 seconds = created->secsTo(now);
    if (seconds < 60)
        return u"Just now"_s;
    if (seconds < 60 * 60)
        return QString::number(seconds / 60) + u"m ago"_s;
    if (seconds < 24 * 60 * 60)
        return QString::number(seconds / (60 * 60)) + u"h ago"_s;
    if (seconds < 7 * 24 * 60 * 60)
        return QString::number(seconds / (24 * 60 * 60)) + u"d ago"_s;
    return QLocale::c().toString(created->toLocalTime().date(), u"dd MMM yyyy"_s);
}

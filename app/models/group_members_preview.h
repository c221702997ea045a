#pragma once

#include "models/member_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// The first members of a group with its counts and the caller's own access level, as the
/// group settings screen loads them.
class GroupMembersPreview final
{
    Q_GADGET
    QML_VALUE_TYPE(groupMembersPreview)
    Q_PROPERTY(QVariantList members READ memberValues CONSTANT)
    Q_PROPERTY(int viewCount READ viewCount CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount CONSTANT)
    Q_PROPERTY(QString callerAccess READ callerAccess CONSTANT)

public:
    GroupMembersPreview() = default;

    /// Reads the preview; entries of "members" that are not objects are skipped and not counted.
    /// Throws std::invalid_argument naming the key when a value has the wrong type.
    [[nodiscard]] static GroupMembersPreview fromJson(const QJsonObject &json);

    [[nodiscard]] const QList<MemberModel> &members() const { return m_members; }
    /// View-only members of the group.
    [[nodiscard]] int viewCount() const { return m_viewCount; }
    /// Members of the group; the number of members read when the service does not say.
    [[nodiscard]] int totalCount() const { return m_totalCount; }
    /// "owner", "full" or "view", as the service sent it.
    [[nodiscard]] const QString &callerAccess() const { return m_callerAccess; }

    bool operator==(const GroupMembersPreview &) const = default;

private:
    [[nodiscard]] QVariantList memberValues() const;

    QList<MemberModel> m_members;
    int m_viewCount = 0;
    int m_totalCount = 0;
    QString m_callerAccess = QStringLiteral("view");
};

#include "models/group_members_preview.h"

#include "models/row_reader.h"

using namespace Qt::Literals::StringLiterals;

GroupMembersPreview GroupMembersPreview::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "members preview");
    GroupMembersPreview preview;
    const QJsonValue members = row.value(u"members"_s);
    if (row.has(u"members"_s) && !members.isArray())
        row.fail(u"members"_s, "a list");
    preview.m_members = recordsFromJson<MemberModel>(members);
    preview.m_viewCount = row.integer(u"view_count"_s, 0);
    preview.m_totalCount = row.integer(u"total_count"_s, int(preview.m_members.size()));
    preview.m_callerAccess = row.text(u"caller_access"_s, u"view"_s);
    return preview;
}

QVariantList GroupMembersPreview::memberValues() const
{
    QVariantList members;
    members.reserve(m_members.size());
    for (const MemberModel &member : m_members)
        members.append(QVariant::fromValue(member));
    return members;
}

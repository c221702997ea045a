#include "models/group_list_model.h"

#include "utils/counts.h"

#include <QLocale>

#include <utility>

using namespace Qt::Literals::StringLiterals;

GroupListModel::GroupListModel(QObject *parent)
    : RecordListModel(parent)
{}

void GroupListModel::setGroups(const QList<GroupModel> &groups, const QString &userId)
{
    replaceRecords(m_groups, groups, [&] { m_userId = userId; });
}

int GroupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    const GroupModel *row = recordAt(m_groups, index);
    if (!row)
        return {};
    const GroupModel &group = *row;
    const auto isTarget = [this](const GroupModel &g) {
        return !m_uploadTarget.isEmpty() && g.groupId() == m_uploadTarget;
    };
    switch (role) {
    case GroupIdRole:
        return group.groupId();
    case NameRole:
        return group.name();
    case AvatarUrlRole:
        return group.avatarUrl().value_or(QString());
    case IsPublicRole:
        return group.settings().anyMemberCanAddPhoto();
    case CreatedTextRole:
        return createdText(group.createdAt());
    case PhotoCountTextRole:
        return countText(group.photoCount(), u"Photo"_s);
    case MemberCountTextRole:
        return countText(group.memberCount(), u"Member"_s);
    case IsOwnerRole:
        return !m_userId.isEmpty() && m_userId == group.createdBy();
    case AccessibleSummaryRole:
        return accessibleSummary(group, isTarget(group), m_waitingForNetwork);
    case IsUploadTargetRole:
        return isTarget(group);
    case InviteCodeRole:
        return group.inviteCode();
    case UploadStateTextRole:
        return uploadStateText(m_waitingForNetwork);
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupListModel::roleNames() const
{
    return {{GroupIdRole, "groupId"},
            {NameRole, "name"},
            {AvatarUrlRole, "avatarUrl"},
            {IsPublicRole, "isPublic"},
            {CreatedTextRole, "createdText"},
            {PhotoCountTextRole, "photoCountText"},
            {MemberCountTextRole, "memberCountText"},
            {IsOwnerRole, "isOwner"},
            {AccessibleSummaryRole, "accessibleSummary"},
            {IsUploadTargetRole, "isUploadTarget"},
            {InviteCodeRole, "inviteCode"},
            {UploadStateTextRole, "uploadStateText"}};
}

QString GroupListModel::createdText(const std::optional<QString> &createdAt)
{
    const QString prefix = u"Created "_s;
    if (!createdAt)
        return prefix + u"—"_s;
    const QDateTime time = QDateTime::fromString(*createdAt, Qt::ISODateWithMs);
    if (!time.isValid())
        return prefix + u"—"_s;
    // "''" is a quote character in Qt's date patterns, as in "05 Mar '24".
    return prefix + QLocale(QLocale::English, QLocale::UnitedStates)
                        .toString(time.toLocalTime().date(), u"dd MMM ''yy"_s);
}

QString GroupListModel::countText(int count, const QString &noun)
{
    return Counts::of(count, noun);
}

QString GroupListModel::uploadStateText(bool waitingForNetwork)
{
    return waitingForNetwork ? u"Waiting for network"_s : u"Uploading…"_s;
}

QString GroupListModel::accessibleSummary(const GroupModel &group, bool isUploadTarget,
                                          bool waitingForNetwork)
{
    QStringList parts{group.name(),
                      group.settings().anyMemberCanAddPhoto() ? u"Public"_s : u"Private"_s,
                      createdText(group.createdAt()), countText(group.photoCount(), u"Photo"_s),
                      countText(group.memberCount(), u"Member"_s)};
    if (isUploadTarget)
        parts.append(waitingForNetwork ? u"Upload waiting for network"_s
                                       : u"Uploading to this group…"_s);
    return parts.join(u", "_s);
}

void GroupListModel::setUploadTarget(const QString &groupId, bool waitingForNetwork)
{
    if (groupId == m_uploadTarget && waitingForNetwork == m_waitingForNetwork)
        return;
    const QString previous = std::exchange(m_uploadTarget, groupId);
    m_waitingForNetwork = waitingForNetwork;
    for (int row = 0; row < m_groups.size(); ++row) {
        const QString &id = m_groups.at(row).groupId();
        if (id.isEmpty() || (id != previous && id != groupId))
            continue;
        const QModelIndex changedRow = index(row);
        Q_EMIT dataChanged(changedRow, changedRow,
                           {AccessibleSummaryRole, IsUploadTargetRole, UploadStateTextRole});
    }
}

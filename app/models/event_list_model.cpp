#include "models/event_list_model.h"

#include "models/row_reader.h"

using namespace Qt::Literals::StringLiterals;

EventListModel::EventListModel(QObject *parent)
    : RecordListModel(parent)
{}

void EventListModel::setGroups(QList<GroupModel> groups)
{
    replaceRecords(m_groups, std::move(groups));
}

void EventListModel::append(const QList<GroupModel> &groups)
{
    appendRecords(m_groups, groups);
}

QString EventListModel::compactCount(qint64 count)
{
    const auto scaled = [count](qint64 unit, QChar suffix) {
        // No decimal when the quotient is whole, one otherwise.
        if (count % unit == 0)
            return QString::number(count / unit) + suffix;
        return QString::number(double(count) / double(unit), 'f', 1) + suffix;
    };
    if (count < 1000)
        return QString::number(count);
    if (count < 1000000)
        return scaled(1000, u'K');
    return scaled(1000000, u'M');
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    const GroupModel *row = recordAt(m_groups, index);
    if (!row)
        return {};
    const GroupModel &group = *row;
    switch (role) {
    case GroupIdRole:
        return group.groupId();
    case NameRole:
        return group.name();
    case AvatarUrlRole:
        return variantOrUndefined(group.avatarUrl());
    case PhotoCountRole:
        return group.photoCount();
    case MemberCountRole:
        return group.memberCount();
    case PhotoCountTextRole:
        return compactCount(group.photoCount());
    case MemberCountTextRole:
        return compactCount(group.memberCount());
    case GroupRole:
        return QVariant::fromValue(group);
    default:
        return {};
    }
}

QHash<int, QByteArray> EventListModel::roleNames() const
{
    return {{GroupIdRole, "groupId"},
            {NameRole, "name"},
            {AvatarUrlRole, "avatarUrl"},
            {PhotoCountRole, "photoCount"},
            {MemberCountRole, "memberCount"},
            {PhotoCountTextRole, "photoCountText"},
            {MemberCountTextRole, "memberCountText"},
            {GroupRole, "group"}};
}

#pragma once

#include "models/group_model.h"
#include "models/record_list_model.h"

#include <QList>
#include <QQmlEngine>

/// The groups of the event list, with the counts already in their short form.
class EventListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen's controller")

public:
    enum Role
    {
        GroupIdRole = Qt::UserRole + 1,
        NameRole,
        AvatarUrlRole,
        PhotoCountRole,
        MemberCountRole,
        PhotoCountTextRole,
        MemberCountTextRole,
        GroupRole,
    };

    explicit EventListModel(QObject *parent = nullptr);

    [[nodiscard]] const QList<GroupModel> &groups() const { return m_groups; }

    void setGroups(QList<GroupModel> groups);
    void append(const QList<GroupModel> &groups);

    /// 999 → "999", 1500 → "1.5K", 2000 → "2K", 2000000 → "2M".
    [[nodiscard]] static QString compactCount(qint64 count);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QList<GroupModel> m_groups;
};

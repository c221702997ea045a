#pragma once

#include "models/group_model.h"
#include "models/record_list_model.h"

#include <QDateTime>
#include <QList>
#include <QQmlEngine>

/// The groups a dashboard grid shows, one card per group, with the card's texts made here so
/// they read the same everywhere and can be checked without rendering.
class GroupListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its screen's controller")

public:
    enum Role
    {
        GroupIdRole = Qt::UserRole + 1,
        NameRole,
        AvatarUrlRole,
        IsPublicRole,
        CreatedTextRole,
        PhotoCountTextRole,
        MemberCountTextRole,
        IsOwnerRole,
        AccessibleSummaryRole,
        IsUploadTargetRole,
        InviteCodeRole,
        UploadStateTextRole
    };

    explicit GroupListModel(QObject *parent = nullptr);

    /// Shows `groups`; a card carries the owner's actions when `userId` is non-empty and created
    /// the group.
    void setGroups(const QList<GroupModel> &groups, const QString &userId);
    /// The group the upload engine is working for; "" while it is idle. `waitingForNetwork`:
    /// the engine holds that work until the network returns. Only cards whose state changes are
    /// told.
    void setUploadTarget(const QString &groupId, bool waitingForNetwork = false);
    [[nodiscard]] const QString &uploadTarget() const { return m_uploadTarget; }
    [[nodiscard]] bool uploadWaitingForNetwork() const { return m_waitingForNetwork; }
    [[nodiscard]] const QList<GroupModel> &groups() const { return m_groups; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// "Created 05 Mar '24"; "Created —" when the date is absent or no ISO-8601 date-time.
    [[nodiscard]] static QString createdText(const std::optional<QString> &createdAt);
    /// "1 Photo", "2 Photos": the noun takes an "s" unless the count is exactly 1.
    [[nodiscard]] static QString countText(int count, const QString &noun);
    /// What a screen reader says for a card: name, visibility, date and counts, and whether
    /// photos are being uploaded to it (or wait for the network to be).
    [[nodiscard]] static QString accessibleSummary(const GroupModel &group, bool isUploadTarget,
                                                   bool waitingForNetwork = false);
    /// The upload state a target card shows: "Uploading…" or "Waiting for network".
    [[nodiscard]] static QString uploadStateText(bool waitingForNetwork);

private:
    QList<GroupModel> m_groups;
    QString m_userId;
    QString m_uploadTarget;
    bool m_waitingForNetwork = false;
};

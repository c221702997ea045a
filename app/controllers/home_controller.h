#pragma once

#include "models/group_list_model.h"
#include "models/group_model.h"
#include "models/upload_item_model.h"
#include "models/user_plan_model.h"
#include "utils/debounced_search.h"
#include "utils/owned_task.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <optional>

class UploadService;

/// The home dashboard: the signed-in user's groups and plan summary, the group search, deleting
/// a group, and the join when the app is opened from an invite link (after the user agrees: a
/// link from outside never acts alone). Created with the
/// dashboard page and closed with it; while open it follows the groups and plan owners, so
/// changes made elsewhere (a join, a new group, finished uploads) show without a manual reload.
class HomeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GroupListModel *groupList READ groupList CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(bool isSearchActive READ isSearchActive NOTIFY changed)
    Q_PROPERTY(bool isJoiningFromLink READ isJoiningFromLink NOTIFY changed)
    /// The invite code of an opened link that waits for the user's answer; "" when none does.
    Q_PROPERTY(QString askedInviteCode READ askedInviteCode NOTIFY inviteAskedChanged)
    /// The question about it, naming the code by its last characters.
    Q_PROPERTY(QString inviteQuestion READ inviteQuestion NOTIFY inviteAskedChanged)
    Q_PROPERTY(int totalPhotos READ totalPhotos NOTIFY changed)
    Q_PROPERTY(QString totalPhotosSubtitle READ totalPhotosSubtitle NOTIFY changed)
    Q_PROPERTY(int creditsRemaining READ creditsRemaining NOTIFY changed)
    /// The upload engine is busy: the cards' "Upload" buttons wait.
    Q_PROPERTY(bool isUploadBusy READ isUploadBusy NOTIFY changed)
    /// The group the upload panel is open for; "" while it is closed.
    Q_PROPERTY(QString uploadGroupId READ uploadGroupId NOTIFY changed)
    /// That group's record, for the panel.
    Q_PROPERTY(QVariant uploadGroup READ uploadGroup NOTIFY changed)

public:
    static constexpr int kSearchDebounceMs = DebouncedSearch::kDelayMs;
    /// Lets the first screen settle before a join from a link starts.
    static constexpr int kJoinSettleMs = 1000;
    /// How much of an invite code the question shows.
    static constexpr int kShownInviteCharacters = 4;

    explicit HomeController(QObject *parent = nullptr);

    /// Starts the full load and the plan summary, takes a pending invite and listens for live
    /// ones and for the app's upload engine; none of them is awaited.
    Q_INVOKABLE void onInit();
    /// Stops the search timer and the invite and upload listeners.
    Q_INVOKABLE void onClose();
    /// Opens the group's page; the dashboard reloads quietly once that page is closed.
    Q_INVOKABLE void openGroup(const QString &groupId);
    /// Shows the running upload of `engine` on the cards from now on, instead of the engine
    /// followed so far.
    void watchUploads(UploadService &engine);
    /// The group a busy engine works for: that of the oldest item not yet ended; "" when idle.
    [[nodiscard]] static QString uploadTarget(bool isUploading,
                                              const QList<UploadItemModel> &items);
    /// Opens the upload panel for the group, unless the upload engine is busy (the user is told).
    Q_INVOKABLE void requestUpload(const QString &groupId);
    /// The upload panel has closed.
    Q_INVOKABLE void clearUploadGroup();
    /// The full load, for the screen's refresh and retry.
    Q_INVOKABLE void reload();
    /// The search field's text as typed.
    Q_INVOKABLE void onSearchChanged(const QString &text);
    /// The user said "Join" to the asked invite: the join from the link runs.
    Q_INVOKABLE void acceptInvite();
    /// The user said "Not now" (or closed the question): the asked invite is dropped.
    Q_INVOKABLE void declineInvite();
    /// Deletes a group after the user has confirmed it, with the outcome as a toast.
    Q_INVOKABLE void deleteGroup(const QString &groupId);
    /// The confirmation question for deleting the group named `name`.
    Q_INVOKABLE static QString deleteQuestion(const QString &name);

    /// Full load: loading state, groups and plan summary; a failure sets the error text and keeps
    /// the groups.
    OwnedTask<> fetchGroups();
    /// Quiet reload: no loading state; a failure changes nothing.
    OwnedTask<> refreshGroups();
    OwnedTask<> deleteGroupNow(QString groupId);
    OwnedTask<> autoJoinFromDeepLink(QString code);

    [[nodiscard]] GroupListModel *groupList() { return &m_groupList; }
    [[nodiscard]] const QList<GroupModel> &groups() const { return m_groups; }
    [[nodiscard]] const QList<GroupModel> &searchResults() const { return m_searchResults; }
    /// The plan owner's last summary.
    [[nodiscard]] const std::optional<UserPlanModel> &planSummary() const;
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] const QString &searchQuery() const { return m_search.text(); }
    /// A search is shown while the trimmed query is non-empty.
    [[nodiscard]] bool isSearchActive() const { return m_search.isActive(); }
    [[nodiscard]] bool isJoiningFromLink() const { return m_isJoiningFromLink; }
    [[nodiscard]] const QString &askedInviteCode() const { return m_askedInviteCode; }
    [[nodiscard]] QString inviteQuestion() const;
    /// Photos over all groups, also while a search narrows the grid.
    [[nodiscard]] int totalPhotos() const;
    /// "across 1 group", "across 3 groups".
    [[nodiscard]] QString totalPhotosSubtitle() const;
    /// 0 while no plan summary is known.
    [[nodiscard]] int creditsRemaining() const;
    [[nodiscard]] bool isUploadBusy() const { return m_isUploadBusy; }
    [[nodiscard]] const QString &uploadGroupId() const { return m_uploadGroupId; }
    [[nodiscard]] QVariant uploadGroup() const;

Q_SIGNALS:
    void changed();
    /// A full load, a quiet reload or a search has finished (whatever its outcome).
    void groupsSettled();
    /// An invite from a link now waits for the user's answer, or no longer does.
    void inviteAskedChanged();
    /// A join from a link has finished (whatever its outcome).
    void joinSettled();
    /// A join from a link failed for a reason other than membership: the join dialog, where
    /// one exists, opens with the code and the message.
    void joinDialogRequested(const QString &code, const QString &prefilledError);

private:
    OwnedTask<> readGroups();
    OwnedTask<> fetchPlanSummary();
    OwnedTask<> performSearch(QString query);
    void checkPendingDeepLink();
    void subscribeToDeepLinks();
    void onLiveInvite(const QString &code);
    void askToJoin(const QString &code);
    void showListedGroups();
    void onUploadStatus();

    GroupListModel m_groupList;
    QList<GroupModel> m_groups;
    QList<GroupModel> m_searchResults;
    bool m_isLoading = false;
    QString m_error;
    DebouncedSearch m_search;
    bool m_isJoiningFromLink = false;
    QString m_askedInviteCode;
    QMetaObject::Connection m_linkSubscription;
    QPointer<UploadService> m_uploads;
    QMetaObject::Connection m_uploadSubscription;
    QList<QMetaObject::Connection> m_ownerSubscriptions;
    bool m_isUploadBusy = false;
    QString m_uploadGroupId;
};

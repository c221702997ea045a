/*
 * Runs the home dashboard: it loads the user's groups and plan summary, filters the list by
 * search, and handles uploads, deletions and joins from invite links. Group reads go through
 * readGroups(), which fills m_groups; showListedGroups() then hands either that list or the search
 * results to m_groupList. Changes announced by the shared services come back as signals that
 * trigger a quiet reload or a redraw. An invite code passes from the deep link service to a
 * question, and only an accepted question starts the join. onInit() makes the connections and
 * onClose() drops them, so the two belong in pairs.
 */
#include "controllers/home_controller.h"

#include "main/app_runtime.h"
#include "models/upload_tally.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "routes/route_return.h"
#include "services/deep_link_service.h"
#include "services/plan_summary.h"
#include "services/supabase_service.h"
#include "services/upload_service.h"
#include "services/user_groups.h"
#include "utils/app_toast.h"
#include "utils/counts.h"
#include "utils/error_mapper.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <utility>

Q_LOGGING_CATEGORY(lcHome, "lumivast.home")

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives an empty string when there is no user id, so callers need not handle an absent value.
QString currentUserId()
{
    return SupabaseService::instance().userId().value_or(QString());
}

/// Closes the open popup drawn on top, if any; true when one was open.
bool dismissTopmostPopup(QQuickWindow *window)
{
    QObject *topmost = nullptr;
    qreal topmostZ = 0;
    // findChildren() searches the whole tree below the content item. Popups are recognised by
    // class name, since QQuickPopup is not part of Qt's public C++ API.
    const auto objects = window->contentItem()->findChildren<QObject *>();
    for (QObject *object : objects) {
        if (!object->inherits("QQuickPopup") || !object->property("opened").toBool())
            continue;
        const qreal z = object->property("z").toReal();
        // On equal z the popup found later wins: with open popups at z 0, 2 and 2, the third is
        // closed. The null check lets the first one count even when its z is negative.
        if (!topmost || z >= topmostZ) {
            topmost = object;
            topmostZ = z;
        }
    }
    if (topmost)
        QMetaObject::invokeMethod(topmost, "close");
    return topmost != nullptr;
}

} // namespace

HomeController::HomeController(QObject *parent)
    : QObject(parent)
    , m_search(this, [this](const QString &query) { performSearch(query).detach(); })
{}

// The plan summary is requested on its own although readGroups() also refreshes it, so the cards
// need not wait for the groups and still load when the group read fails. Call onClose() before a
// second onInit(): assigning m_ownerSubscriptions replaces the old handles without disconnecting
// them.
void HomeController::onInit()
{
    fetchGroups().detach();
    fetchPlanSummary().detach();
    checkPendingDeepLink();
    subscribeToDeepLinks();
    watchUploads(UploadService::instance());
    // Groups joined, created, deleted or given photos elsewhere: a quiet reload shows them.
    m_ownerSubscriptions = {
        connect(&UserGroups::instance(), &UserGroups::groupsChanged, this,
                [this] { refreshGroups().detach(); }),
        connect(&PlanSummary::instance(), &PlanSummary::planChanged, this,
                &HomeController::changed),
    };
}

void HomeController::onClose()
{
    m_search.stop();
    disconnect(m_linkSubscription);
    disconnect(m_uploadSubscription);
    for (const QMetaObject::Connection &subscription : std::as_const(m_ownerSubscriptions))
        disconnect(subscription);
    m_ownerSubscriptions.clear();
    // With no engine set, onUploadStatus() returns at once and requestUpload() no longer checks
    // for a running upload.
    m_uploads = nullptr;
}

void HomeController::openGroup(const QString &groupId)
{
    Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
    RouteReturn::watch(this, [this] { refreshGroups().detach(); });
}

// Keeps only a pointer, so the engine must outlive its use here, which ends with onClose() or
// another call. Disconnecting first keeps a repeated call from delivering each status twice.
void HomeController::watchUploads(UploadService &engine)
{
    disconnect(m_uploadSubscription);
    m_uploads = &engine;
    m_uploadSubscription =
        connect(&engine, &UploadService::statusStream, this, &HomeController::onUploadStatus);
    // Engines are shared: one may already be running when the dashboard opens.
    onUploadStatus();
}

QString HomeController::uploadTarget(bool isUploading, const QList<UploadItemModel> &items)
{
    // The items are tallied only during an upload; otherwise the empty id tells the list that no
    // group is the target.
    return isUploading ? UploadTally::of(items).activeGroupId : QString();
}

void HomeController::onUploadStatus()
{
    if (!m_uploads)
        return;
    m_groupList.setUploadTarget(uploadTarget(m_uploads->isUploading(), m_uploads->getAllItems()),
                                m_uploads->isWaitingForNetwork());
    // The list gets every status, but `changed` is emitted only when the busy state flips. An
    // upload reporting ten statuses while running emits it once at the start and once at the end.
    if (m_uploads->isUploading() != m_isUploadBusy) {
        m_isUploadBusy = m_uploads->isUploading();
        Q_EMIT changed();
    }
}

void HomeController::requestUpload(const QString &groupId)
{
    if (m_uploads && m_uploads->isUploading()) {
        AppToast::info(u"An upload is already in progress"_s);
        return;
    }
    // Only the id is stored; uploadGroup() looks the group up on each read, so it reflects the
    // latest reload. The id stays set until clearUploadGroup().
    m_uploadGroupId = groupId;
    Q_EMIT changed();
}

void HomeController::clearUploadGroup()
{
    if (m_uploadGroupId.isEmpty())
        return;
    m_uploadGroupId.clear();
    Q_EMIT changed();
}

// Searches the full list, not the search results, so an active search cannot hide the chosen
// group. The result is an invalid QVariant when no id is set or the group has left the list.
QVariant HomeController::uploadGroup() const
{
    for (const GroupModel &group : m_groups)
        if (group.groupId() == m_uploadGroupId)
            return QVariant::fromValue(group);
    return {};
}

void HomeController::reload()
{
    fetchGroups().detach();
}

int HomeController::totalPhotos() const
{
    // Counts the full list even during a search: groups with 12, 0 and 30 photos give 42 whatever
    // is typed.
    int total = 0;
    for (const GroupModel &group : m_groups)
        total += group.photoCount();
    return total;
}

QString HomeController::totalPhotosSubtitle() const
{
    return u"across "_s + Counts::of(m_groups.size(), u"group"_s);
}

const std::optional<UserPlanModel> &HomeController::planSummary() const
{
    return PlanSummary::instance().last();
}

int HomeController::creditsRemaining() const
{
    const auto &plan = planSummary();
    // Zero also stands for a plan that has not been loaded yet.
    return plan ? plan->creditsRemaining() : 0;
}

void HomeController::showListedGroups()
{
    m_groupList.setGroups(isSearchActive() ? m_searchResults : m_groups, currentUserId());
}

// Shared by the loud and the quiet reload, which differ only in how they report. If the read
// throws, m_groups keeps its previous content because the assignment never happens. A plan failure
// is caught inside fetchPlanSummary() and does not fail the group read.
OwnedTask<> HomeController::readGroups()
{
    auto reading = UserGroups::instance().fetchAll(u"HOME_GROUPS"_s, Lifetime::cancelToken(this));
    m_groups = co_await std::move(reading);
    showListedGroups();
    auto plan = fetchPlanSummary();
    co_await plan;
}

OwnedTask<> HomeController::fetchGroups()
{
    m_isLoading = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        auto reading = readGroups();
        co_await reading;
    } catch (const std::exception &error) {
        qCDebug(lcHome).noquote() << u"[Home] groups load failed: "_s +
                                         QString::fromUtf8(error.what());
        m_error = ErrorMapper::friendly(error);
    }
    // Reached on success and on failure alike. On success this comes after the plan refresh too,
    // so the groups are already listed a little before the loading state ends.
    m_isLoading = false;
    Q_EMIT changed();
    Q_EMIT groupsSettled();
}

// Leaves m_isLoading and m_error alone: a failure is only logged, and the groups already on screen
// stay.
OwnedTask<> HomeController::refreshGroups()
{
    try {
        auto reading = readGroups();
        co_await reading;
    } catch (const std::exception &error) {
        qCDebug(lcHome).noquote() << u"[Home] quiet reload failed: "_s +
                                         QString::fromUtf8(error.what());
    }
    Q_EMIT changed();
    Q_EMIT groupsSettled();
}

OwnedTask<> HomeController::fetchPlanSummary()
{
    try {
        // The owner announces a new summary; the cards follow `planChanged`.
        auto reading = PlanSummary::instance().refresh(Lifetime::cancelToken(this));
        co_await std::move(reading);
    } catch (const std::exception &error) {
        // The cards keep the previous summary.
        qCDebug(lcHome).noquote() << u"[Home] plan summary failed: "_s +
                                         QString::fromUtf8(error.what());
    }
}

void HomeController::onSearchChanged(const QString &text)
{
    // The text must be set before isActive() is asked. While a search is active the earlier
    // results stay listed until a reply replaces them; ending it clears them, so the next search
    // starts empty.
    m_search.setText(text);
    if (!m_search.isActive())
        m_searchResults.clear();
    showListedGroups();
    Q_EMIT changed();
}

OwnedTask<> HomeController::performSearch(QString query)
{
    QList<GroupModel> results;
    bool failed = false;
    try {
        // Typed "%" and "_" stay wildcards: the pattern takes the text as it is.
        auto reading = UserGroups::instance().fetchPage(
            query, 0, 0, u"HOME_SEARCH \""_s + query + u'"', Lifetime::cancelToken(this));
        results = co_await std::move(reading);
    } catch (const std::exception &error) {
        qCDebug(lcHome).noquote() << u"[Home] search failed: "_s + QString::fromUtf8(error.what());
        failed = true;
    }
    if (failed) {
        m_searchResults.clear();
    } else if (m_search.isCurrent(query)) {
        // Replies can arrive out of order. If "be" is answered after the text has become "beach",
        // isCurrent() is false and the late result is dropped.
        m_searchResults = std::move(results);
    }
    showListedGroups();
    Q_EMIT changed();
    Q_EMIT groupsSettled();
}

QString HomeController::deleteQuestion(const QString &name)
{
    return u"Are you sure you want to delete \""_s + name + u"\"? This cannot be undone."_s;
}

void HomeController::deleteGroup(const QString &groupId)
{
    deleteGroupNow(groupId).detach();
}

// Takes the id by value because the coroutine can outlive the caller's string. Failure comes in
// two forms: an exception, or a reply that does not confirm the deletion.
OwnedTask<> HomeController::deleteGroupNow(QString groupId)
{
    QJsonObject reply;
    bool failed = false;
    try {
        auto call = UserGroups::instance().remove(groupId);
        reply = co_await std::move(call);
    } catch (const std::exception &error) {
        qCDebug(lcHome).noquote() << u"[Home] group delete failed: "_s +
                                         QString::fromUtf8(error.what());
        failed = true;
    }
    if (failed) {
        AppToast::error(u"Failed to delete group"_s);
        co_return;
    }
    // Only a JSON `true` counts as success; a missing status, or the string "true", falls through
    // to the error message.
    if (reply.value(u"status"_s).toBool(false)) {
        // The owner has announced the change; the dashboard reloads quietly.
        AppToast::success(u"Group deleted"_s);
        co_return;
    }
    const QJsonValue message = reply.value(u"message"_s);
    AppToast::error(message.isString() && !message.toString().isEmpty()
                        ? message.toString()
                        : u"Failed to delete group"_s,
                    u"Something went wrong"_s);
}

void HomeController::checkPendingDeepLink()
{
    // Consuming the code takes it out of the pending slot, so an invite that came before this
    // screen opened is asked about once.
    const auto code = DeepLinkService::instance().consumeInviteCode();
    if (!code || code->isEmpty())
        return;
    qCDebug(lcHome).noquote() << u"[Home] pending deep link invite: "_s +
                                     DeepLinkService::redactedCode(*code);
    askToJoin(*code);
}

void HomeController::subscribeToDeepLinks()
{
    disconnect(m_linkSubscription);
    m_linkSubscription = connect(&DeepLinkService::instance(), &DeepLinkService::inviteStream, this,
                                 &HomeController::onLiveInvite);
}

void HomeController::onLiveInvite(const QString &code)
{
    if (code.isEmpty())
        return;
    // The service makes a code pending before it publishes it; whoever takes it from the
    // pending slot joins, so a second open dashboard does not join the same code again.
    const auto taken = DeepLinkService::instance().consumeInviteCode();
    if (!taken)
        return;
    qCDebug(lcHome).noquote() << u"[Home] live deep link invite: "_s +
                                     DeepLinkService::redactedCode(code);
    askToJoin(code);
}

void HomeController::askToJoin(const QString &code)
{
    // A second code during a join is dropped; one while the question is open replaces its code.
    if (m_isJoiningFromLink || code == m_askedInviteCode)
        return;
    // Setting the code makes inviteQuestion() non-empty. Receiving the same code again returned
    // above, so the open question is not announced twice.
    m_askedInviteCode = code;
    Q_EMIT inviteAskedChanged();
}

QString HomeController::inviteQuestion() const
{
    if (m_askedInviteCode.isEmpty())
        return {};
    // The service finds a group only by joining it, so the code is all there is to name.
    return u"An invite link was opened (code ending in %1). Join the group it invites you to?"_s
        .arg(m_askedInviteCode.right(kShownInviteCharacters));
}

void HomeController::acceptInvite()
{
    // The code is cleared before the join starts, so accepting twice finds it empty the second
    // time and joins once.
    const QString code = std::exchange(m_askedInviteCode, QString());
    if (code.isEmpty())
        return;
    Q_EMIT inviteAskedChanged();
    autoJoinFromDeepLink(code).detach();
}

void HomeController::declineInvite()
{
    if (m_askedInviteCode.isEmpty())
        return;
    m_askedInviteCode.clear();
    Q_EMIT inviteAskedChanged();
}

OwnedTask<> HomeController::autoJoinFromDeepLink(QString code)
{
    if (m_isJoiningFromLink)
        co_return;
    // Stays set through the pause and the join, and askToJoin() drops codes meanwhile. Every exit
    // below must clear it and emit joinSettled, or later invites would be ignored.
    m_isJoiningFromLink = true;
    Q_EMIT changed();
    auto settle = QCoro::sleepFor(std::chrono::milliseconds(kJoinSettleMs));
    co_await std::move(settle);

    // Read after the pause, because the window may have gone while the coroutine was suspended.
    QQuickWindow *window = AppRuntime::window();
    if (!window) {
        m_isJoiningFromLink = false;
        Q_EMIT changed();
        Q_EMIT joinSettled();
        co_return;
    }
    if (!SupabaseService::instance().isLoggedIn()) {
        AppToast::warning(u"Please sign in first to join the group."_s, u"Sign in required"_s);
        m_isJoiningFromLink = false;
        Q_EMIT changed();
        Q_EMIT joinSettled();
        co_return;
    }

    // Carries the message out of the handler, since C++ forbids co_await inside a catch block and
    // one outcome below awaits a reload.
    std::optional<QString> failure;
    try {
        // The owner announces the join; the dashboard reloads quietly on it.
        auto call = UserGroups::instance().join(code, std::nullopt);
        const UserGroups::Joined joined = co_await std::move(call);
        const QString &groupId = joined.groupId;
        const QString &name = joined.name;
        // Clears at most one layer before the group page is pushed. An open popup is closed and
        // the route stays; without a popup, any page other than home is popped; on home nothing is
        // removed.
        if (!dismissTopmostPopup(window) && Navigator::instance().currentRoute() != AppPages::kHome)
            Navigator::instance().pop();
        AppToast::success(name.isEmpty() ? u"Joined group successfully!"_s
                                         : u"Joined \""_s + name + u"\" successfully!"_s,
                          u"Welcome aboard!"_s);
        Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
    } catch (const std::exception &error) {
        failure = ErrorMapper::friendly(error);
    }
    // Depends on the wording ErrorMapper produces, and the match is case-sensitive. Changing that
    // phrase would turn this friendly outcome into an error with a join dialog.
    if (failure && failure->contains(u"already a member"_s)) {
        AppToast::success(u"You're already in this group."_s, u"Welcome back!"_s);
        auto reload = refreshGroups();
        co_await reload;
    } else if (failure) {
        AppToast::error(*failure, u"Could not join group"_s);
        Q_EMIT joinDialogRequested(code, *failure);
    }
    m_isJoiningFromLink = false;
    Q_EMIT changed();
    Q_EMIT joinSettled();
}

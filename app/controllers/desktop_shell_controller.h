#pragma once

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>

#include <optional>

#include "utils/owned_task.h"

/// The decisions of the desktop shell and its sidebar: whether the current route shows the shell
/// and which entry it selects, where the entries lead, the sign-out flow, and the user card and
/// version line, read from the cached user data and the package metadata when the shell is built
/// and again whenever a route inside it comes on top.
class DesktopShellController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ isShown NOTIFY routeChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY routeChanged)
    Q_PROPERTY(bool hasUserCard READ hasUserCard NOTIFY userCardChanged)
    Q_PROPERTY(QString userInitial READ userInitial NOTIFY userCardChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userCardChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userCardChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
    Q_PROPERTY(int unreadNotifications READ unreadNotifications NOTIFY unreadNotificationsChanged)
    Q_PROPERTY(QString notificationsEntryName READ notificationsEntryName NOTIFY
                   unreadNotificationsChanged)

public:
    static constexpr int kNoEntry = -1;
    static constexpr int kDashboard = 0;
    static constexpr int kSettings = 1;
    static constexpr int kNotifications = 2;

    /// Where a shell route's content starts: right of the sidebar and its 1-pixel line.
    enum Frame
    {
        SidebarWidth = 240,
        ContentLeft = 241
    };
    Q_ENUM(Frame)

    struct UserCard
    {
        QString initial;
        QString name;
        QString email;

        friend bool operator==(const UserCard &, const UserCard &) = default;
    };

    /// The card for cached user data: none without data; "?" and "User" for an empty name.
    [[nodiscard]] static std::optional<UserCard>
    userCardFor(const std::optional<QJsonObject> &userData);
    /// "v" + version, or nothing while the package metadata is not read.
    [[nodiscard]] static QString versionTextFor(const QString &version);
    /// The sidebar entry that stands for `route`: Settings for the settings area's routes,
    /// Notifications for the inbox, none for the routes before sign-in, "/notfound" and the
    /// mobile-only notices, Dashboard for every other.
    [[nodiscard]] static int selectedIndexFor(const QString &route);

    explicit DesktopShellController(QObject *parent = nullptr);

    /// What screen readers call the Notifications entry: "Notifications, 5 unread", or
    /// "Notifications" when nothing is unread.
    [[nodiscard]] static QString notificationsEntryNameFor(int unread);

    /// 0 (Dashboard): the whole stack becomes "/home" unless it is the current route.
    /// 1 (Settings): "/profile" goes on top unless it is the current route.
    /// 2 (Notifications): "/notifications" goes on top unless it is the current route.
    /// Others: nothing.
    Q_INVOKABLE static void _onSidebarItemSelected(int index);
    /// The sign-out confirmation's answer. True signs out, clears the local store and replaces
    /// the stack with "/welcome"; false changes nothing.
    Q_INVOKABLE void logoutAnswered(bool confirmed);
    /// A mobile-only route's exit: the notice as an info toast titled "Desktop", then back one
    /// route.
    Q_INVOKABLE static void leaveMobileOnlyRoute(const QString &notice);
    /// Reads the cached user data again.
    Q_INVOKABLE void reloadUserCard();

    [[nodiscard]] bool hasUserCard() const { return m_userCard.has_value(); }
    [[nodiscard]] QString userInitial() const
    {
        return m_userCard ? m_userCard->initial : QString();
    }
    [[nodiscard]] QString userName() const { return m_userCard ? m_userCard->name : QString(); }
    [[nodiscard]] QString userEmail() const { return m_userCard ? m_userCard->email : QString(); }
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] bool signingOut() const { return m_signingOut; }
    [[nodiscard]] int unreadNotifications() const;
    [[nodiscard]] QString notificationsEntryName() const
    {
        return notificationsEntryNameFor(unreadNotifications());
    }
    /// The current route is shown inside the shell.
    [[nodiscard]] bool isShown() const { return m_shown; }
    /// The entry of the route on top as asked for (a screen still missing from the route table
    /// keeps its place).
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }

Q_SIGNALS:
    void routeChanged();
    void userCardChanged();
    void versionTextChanged();
    void signingOutChanged();
    void unreadNotificationsChanged();
    /// The sign-out flow has finished: signed out, store cleared, "/welcome" open.
    void loggedOut();

private:
    OwnedTask<> signOutAndLeave();
    void followRoute();
    [[nodiscard]] static std::optional<UserCard> cachedUserCard();

    std::optional<UserCard> m_userCard;
    bool m_signingOut = false;
    bool m_shown = false;
    int m_selectedIndex = kNoEntry;
};

#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppLinkSource;

namespace channels {
class Messenger;
}

/// Invite links that start the app or reach it while it runs. The invite code of the latest one
/// waits as the pending invite (in memory and in the local store, for 24 hours) until the home
/// dashboard takes it, or goes out at once on `inviteStream` to whoever listens. Every failure is
/// logged and swallowed. UI thread only.
class DeepLinkService final : public QObject
{
    Q_OBJECT
public:
    /// Milliseconds since the Unix epoch.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kPendingInviteMaxAgeMs = 86'400'000;
    /// The same link again within this time is the same arrival seen twice.
    static constexpr qint64 kDuplicateWindowMs = 1000;

    /// The process-wide service on the host's link source, messenger and the system clock.
    [[nodiscard]] static DeepLinkService &instance();

    /// A service on its own link source, messenger (for the boot id; null: none) and clock.
    DeepLinkService(AppLinkSource *linkSource, channels::Messenger *messenger, Clock clock,
                    QObject *parent = nullptr);

    /// Restores the pending invite, handles the starting link on a cold start, listens for later
    /// links and does the once-per-installation bookkeeping. Run once at start-up.
    QCoro::Task<> init();

    /// Takes the pending code (none when there is none) and forgets its stored copy.
    std::optional<QString> consumeInviteCode();
    [[nodiscard]] const std::optional<QString> &pendingInviteCode() const
    {
        return m_pendingInviteCode;
    }

    /// The link as it may be logged: scheme, host and path, with every query value reduced to
    /// its last two characters.
    [[nodiscard]] static QString redactedLink(const QUrl &link);
    /// The code as it may be logged: its last two characters.
    [[nodiscard]] static QString redactedCode(const QString &code);

Q_SIGNALS:
    /// An invite code for whoever listens now; nothing is replayed.
    void inviteStream(const QString &code);

private:
    QCoro::Task<> rehydratePendingInvite();
    QCoro::Task<bool> consumeColdStart();
    void handleUri(const QUrl &uri);
    // Not awaited by their callers, so they touch no member and may outlive the service.
    static QCoro::Task<> persistPendingInvite(QString code, qint64 nowMs);
    static QCoro::Task<> clearPersistedInvite();
    static QCoro::Task<> checkDeferredLinks(qint64 nowMs);
    [[nodiscard]] bool hasInviteListener() const;

    QPointer<AppLinkSource> m_linkSource;
    QPointer<channels::Messenger> m_messenger;
    Clock m_clock;
    std::optional<QUrl> m_lastLink;
    std::optional<qint64> m_lastLinkTime;
    std::optional<QString> m_pendingInviteCode;
};

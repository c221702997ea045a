#include "services/deep_link_service.h"

#include "main/app_runtime.h"
#include "services/app_link_source.h"
#include "services/storage_service.h"
#include "utils/helpers.h"

#include <channels/exceptions.h>
#include <channels/method_channel.h>

#include <QDateTime>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDeepLink, "lumivast.deeplink")

using namespace Qt::Literals::StringLiterals;

namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

DeepLinkService &DeepLinkService::instance()
{
    static DeepLinkService service(&AppLinkSource::platform(), AppRuntime::messenger(),
                                   [] { return QDateTime::currentMSecsSinceEpoch(); });
    return service;
}

DeepLinkService::DeepLinkService(AppLinkSource *linkSource, channels::Messenger *messenger,
                                 Clock clock, QObject *parent)
    : QObject(parent)
    , m_linkSource(linkSource)
    , m_messenger(messenger)
    , m_clock(std::move(clock))
{}

QCoro::Task<> DeepLinkService::init()
{
    co_await rehydratePendingInvite();

    if (co_await consumeColdStart()) {
        try {
            if (m_linkSource) {
                if (const std::optional<QUrl> link = m_linkSource->getInitialLink())
                    handleUri(*link);
            }
        } catch (const std::exception &error) {
            qCDebug(lcDeepLink).noquote()
                << u"[DeepLink] getInitialLink error: "_s + errorText(error);
        }
    } else {
        qCDebug(lcDeepLink).noquote()
            << u"[DeepLink] hot-restart detected, skipping initial link"_s;
    }

    if (m_linkSource) {
        connect(m_linkSource, &AppLinkSource::linkReceived, this, &DeepLinkService::handleUri,
                Qt::UniqueConnection);
        connect(m_linkSource, &AppLinkSource::streamError, this, [](const QString &error) {
            qCDebug(lcDeepLink).noquote() << u"[DeepLink] stream error: "_s + error;
        });
        m_linkSource->listen();
    }

    [[maybe_unused]] auto deferred = checkDeferredLinks(m_clock());
}

std::optional<QString> DeepLinkService::consumeInviteCode()
{
    std::optional<QString> code = std::move(m_pendingInviteCode);
    m_pendingInviteCode.reset();
    if (code) [[maybe_unused]]
        auto clearing = clearPersistedInvite();
    return code;
}

QCoro::Task<> DeepLinkService::rehydratePendingInvite()
{
    try {
        const QString code =
            StorageService::getString(StorageService::kPendingInviteCode).value_or(QString());
        if (code.isEmpty())
            co_return;
        const qint64 storedAt =
            StorageService::getInt(StorageService::kPendingInviteTs).value_or(0);
        if (m_clock() - storedAt > kPendingInviteMaxAgeMs) {
            co_await clearPersistedInvite();
            co_return;
        }
        m_pendingInviteCode = code;
        qCDebug(lcDeepLink).noquote()
            << u"[DeepLink] rehydrated pending invite: "_s + redactedCode(code);
    } catch (const std::exception &error) {
        qCDebug(lcDeepLink).noquote() << u"[DeepLink] rehydrate error: "_s + errorText(error);
    }
}

QCoro::Task<bool> DeepLinkService::consumeColdStart()
{
    qint64 bootId = 0;
    try {
        const channels::MethodChannel channel(u"com.lumivast/boot_id"_s, m_messenger);
        const QVariant answer = co_await channel.invokeMethod(u"getBootId"_s);
        bool isNumber = false;
        bootId = answer.toLongLong(&isNumber);
        if (answer.isNull() || !isNumber)
            co_return true;
    } catch (...) {
        // Not implemented on this platform, or failed: every start counts as a cold start.
        co_return true;
    }
    try {
        const std::optional<qint64> lastSeen =
            StorageService::getInt(StorageService::kDlLastSeenBootId);
        co_await StorageService::setInt(StorageService::kDlLastSeenBootId, bootId);
        co_return !lastSeen || *lastSeen != bootId;
    } catch (...) {
        co_return true;
    }
}

void DeepLinkService::handleUri(const QUrl &uri)
{
    const qint64 now = m_clock();
    if (m_lastLink && *m_lastLink == uri && m_lastLinkTime &&
        now - *m_lastLinkTime < kDuplicateWindowMs)
        return;
    m_lastLink = uri;
    m_lastLinkTime = now;
    qCDebug(lcDeepLink).noquote() << u"[DeepLink] received: "_s + redactedLink(uri);

    const std::optional<QString> code = Helpers::extractInviteCode(uri);
    if (!code || code->isEmpty())
        return;
    qCDebug(lcDeepLink).noquote() << u"[DeepLink] invite code: "_s + redactedCode(*code);
    m_pendingInviteCode = *code;
    [[maybe_unused]] auto persisting = persistPendingInvite(*code, now);
    if (hasInviteListener())
        Q_EMIT inviteStream(*code);
}

QCoro::Task<> DeepLinkService::persistPendingInvite(QString code, qint64 nowMs)
{
    try {
        co_await StorageService::setString(StorageService::kPendingInviteCode, code);
        co_await StorageService::setInt(StorageService::kPendingInviteTs, nowMs);
    } catch (const std::exception &error) {
        qCDebug(lcDeepLink).noquote() << u"[DeepLink] persist error: "_s + errorText(error);
    }
}

QCoro::Task<> DeepLinkService::clearPersistedInvite()
{
    try {
        co_await StorageService::remove(StorageService::kPendingInviteCode);
        co_await StorageService::remove(StorageService::kPendingInviteTs);
    } catch (...) {
        // Ignored: a code that outlives its removal is dropped at the next start or replaced.
    }
}

QCoro::Task<> DeepLinkService::checkDeferredLinks(qint64 nowMs)
{
    if (!StorageService::isOpen())
        co_return;
    try {
        if (StorageService::getBool(StorageService::kDeferredLinkProcessed).value_or(false))
            co_return;
        if (!StorageService::contains(StorageService::kFirstLaunchTs))
            co_await StorageService::setInt(StorageService::kFirstLaunchTs, nowMs);
        // No deferred link is fetched from anywhere on the desktop.
        co_await StorageService::setBool(StorageService::kDeferredLinkProcessed, true);
    } catch (const std::exception &error) {
        qCDebug(lcDeepLink).noquote() << u"[DeepLink] deferred check error: "_s + errorText(error);
    }
}

bool DeepLinkService::hasInviteListener() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&DeepLinkService::inviteStream));
}

QString DeepLinkService::redactedCode(const QString &code)
{
    return code.size() > 2 ? u"…"_s + code.right(2) : u"…"_s;
}

QString DeepLinkService::redactedLink(const QUrl &link)
{
    QUrl shown = link.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    QUrlQuery query;
    const QUrlQuery original(link);
    for (const auto &[key, value] : original.queryItems(QUrl::FullyDecoded))
        query.addQueryItem(key, redactedCode(value));
    if (!query.isEmpty())
        shown.setQuery(query);
    return shown.toString(QUrl::DecodeReserved);
}

#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

/// Media addresses, cache keys, names, dates and invite links. The forms without settings read
/// them from `AppSettings`; the others take them (and the clock) as arguments.
class Helpers final
{
public:
    Helpers() = delete;

    /// Seconds a signed media address stays valid.
    static constexpr qint64 kMediaUrlLifetimeSeconds = 86400;

    /// The signed, expiring media address of a stored path; "" for "". An "http…" address is
    /// kept only when it points at the service itself ("" otherwise): a stored address naming
    /// another host would make every viewer fetch from it.
    [[nodiscard]] static QString getImageUrl(const QString &path);
    [[nodiscard]] static QString getImageUrl(const QString &path, const QString &baseUrl,
                                             const QString &signingSecret, qint64 nowSeconds);
    /// The Base64url (unpadded) HMAC-SHA256 of path + ":" + exp.
    [[nodiscard]] static QString mediaSignature(const QString &path, qint64 exp,
                                                const QString &signingSecret);

    /// Whether `url` has the scheme, host and port of `baseUrl` and no user part.
    [[nodiscard]] static bool isServiceAddress(const QUrl &url, const QString &baseUrl);
    [[nodiscard]] static bool isServiceAddress(const QUrl &url);

    /// The header every media download carries: "X-LV-App" with the app token.
    [[nodiscard]] static QMap<QString, QString> mediaHeaders();
    [[nodiscard]] static QMap<QString, QString> mediaHeaders(const QString &appToken);

    /// The address before its first "?": signed addresses of one path share a cache entry.
    [[nodiscard]] static QString getCacheKey(const QString &url);
    /// The last piece of a path split at "/" and "\", ignoring trailing separators.
    [[nodiscard]] static QString basename(const QString &path);
    /// `name`, or "name (n)" with the smallest n ≥ 2 not taken; compared case-insensitively.
    [[nodiscard]] static QString uniqueName(const QString &name, const QStringList &existingNames);

    /// "Just now", "5m ago", "3h ago", "Yesterday", "4d ago", then the date.
    [[nodiscard]] static QString formatRelativeTime(const QDateTime &time);
    [[nodiscard]] static QString formatRelativeTime(const QDateTime &time, const QDateTime &now);
    /// "Mar 5, 2025" (en_US), in local time.
    [[nodiscard]] static QString formatDate(const QDateTime &time);

    /// "https://" + web domain + "/join?invite=" + code.
    [[nodiscard]] static QString buildInviteUrl(const QString &code);
    [[nodiscard]] static QString buildInviteUrl(const QString &code, const QString &webDomain);
    /// The "invite" parameter of a web-domain "/join" link or of any "lumivast:" link.
    [[nodiscard]] static std::optional<QString> extractInviteCode(const QUrl &uri);
    [[nodiscard]] static std::optional<QString> extractInviteCode(const QUrl &uri,
                                                                  const QString &webDomain);
};

/// The formatting helpers screens need, as the QML singleton `Helpers`.
class HelpersQml final : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Helpers)
    QML_SINGLETON

public:
    [[nodiscard]] static HelpersQml &instance();
    static HelpersQml *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString formatDate(const QDateTime &time) const;
    Q_INVOKABLE QString formatRelativeTime(const QDateTime &time) const;
    Q_INVOKABLE QString getImageUrl(const QString &path) const;
    Q_INVOKABLE QString basename(const QString &path) const;
    /// The address an Image loads a local file from.
    Q_INVOKABLE QUrl localFileUrl(const QString &path) const;
    Q_INVOKABLE QString buildInviteUrl(const QString &code) const;

private:
    using QObject::QObject;
};

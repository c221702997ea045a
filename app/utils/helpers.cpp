#include "utils/helpers.h"

#include "config/app_settings.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

QString Helpers::getImageUrl(const QString &path)
{
    const AppSettings &settings = AppSettings::instance();
    return getImageUrl(path, settings.backendUrl(), settings.mediaSigningSecret(),
                       QDateTime::currentSecsSinceEpoch());
}

QString Helpers::getImageUrl(const QString &path, const QString &baseUrl,
                             const QString &signingSecret, qint64 nowSeconds)
{
    if (path.isEmpty())
        return {};
    if (path.startsWith(QLatin1String("http")))
        return isServiceAddress(QUrl(path, QUrl::StrictMode), baseUrl) ? path : QString();
    const qint64 exp = nowSeconds + kMediaUrlLifetimeSeconds;
    // The path goes in unescaped: the media endpoint verifies the signature over these bytes.
    return baseUrl + QStringLiteral("/media/") + path + QStringLiteral("?exp=") +
           QString::number(exp) + QStringLiteral("&sig=") +
           mediaSignature(path, exp, signingSecret);
}

bool Helpers::isServiceAddress(const QUrl &url, const QString &baseUrl)
{
    const QUrl base(baseUrl);
    if (!url.isValid() || !base.isValid() || url.host().isEmpty())
        return false;
    const auto defaultPort = [](const QUrl &address) {
        return address.port(address.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return url.scheme() == base.scheme() && url.host() == base.host() &&
           defaultPort(url) == defaultPort(base) && url.userInfo().isEmpty();
}

bool Helpers::isServiceAddress(const QUrl &url)
{
    return isServiceAddress(url, AppSettings::instance().backendUrl());
}

QString Helpers::mediaSignature(const QString &path, qint64 exp, const QString &signingSecret)
{
    // The secret is used as text, not decoded.
    const QByteArray message = (path + QLatin1Char(':') + QString::number(exp)).toUtf8();
    const QByteArray digest = QMessageAuthenticationCode::hash(message, signingSecret.toUtf8(),
                                                               QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QMap<QString, QString> Helpers::mediaHeaders()
{
    return mediaHeaders(AppSettings::instance().mediaAppToken());
}

QMap<QString, QString> Helpers::mediaHeaders(const QString &appToken)
{
    return {{QStringLiteral("X-LV-App"), appToken}};
}

QString Helpers::getCacheKey(const QString &url)
{
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    return query < 0 ? url : url.left(query);
}

QString Helpers::basename(const QString &path)
{
    static const QRegularExpression separator(QStringLiteral("[/\\\\]"));
    qsizetype end = path.size();
    while (end > 0 &&
           (path.at(end - 1) == QLatin1Char('/') || path.at(end - 1) == QLatin1Char('\\')))
        --end;
    const QString trimmed = path.left(end);
    return trimmed.split(separator).constLast();
}

QString Helpers::uniqueName(const QString &name, const QStringList &existingNames)
{
    QSet<QString> taken;
    for (const QString &existing : existingNames)
        taken.insert(existing.toLower());
    if (!taken.contains(name.toLower()))
        return name;
    for (qint64 n = 2;; ++n) {
        const QString candidate =
            name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

QString Helpers::formatRelativeTime(const QDateTime &time)
{
    return formatRelativeTime(time, QDateTime::currentDateTime());
}

QString Helpers::formatRelativeTime(const QDateTime &time, const QDateTime &now)
{
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Just now");
    if (seconds < 60 * 60)
        return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds < 24 * 60 * 60)
        return QString::number(seconds / (60 * 60)) + QStringLiteral("h ago");
    if (seconds < 2 * 24 * 60 * 60)
        return QStringLiteral("Yesterday");
    if (seconds < 7 * 24 * 60 * 60)
        return QString::number(seconds / (24 * 60 * 60)) + QStringLiteral("d ago");
    return formatDate(time);
}

QString Helpers::formatDate(const QDateTime &time)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy"));
}

QString Helpers::buildInviteUrl(const QString &code)
{
    return buildInviteUrl(code, AppSettings::instance().webDomain());
}

QString Helpers::buildInviteUrl(const QString &code, const QString &webDomain)
{
    return QStringLiteral("https://") + webDomain + QStringLiteral("/join?invite=") + code;
}

std::optional<QString> Helpers::extractInviteCode(const QUrl &uri)
{
    return extractInviteCode(uri, AppSettings::instance().webDomain());
}

std::optional<QString> Helpers::extractInviteCode(const QUrl &uri, const QString &webDomain)
{
    const bool webJoinLink =
        !webDomain.isEmpty() && uri.host() == webDomain && uri.path() == QLatin1String("/join");
    if (!webJoinLink && uri.scheme() != QLatin1String("lumivast"))
        return std::nullopt;
    const QUrlQuery query(uri);
    const QString key = QStringLiteral("invite");
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

HelpersQml &HelpersQml::instance()
{
    static HelpersQml helpers;
    return helpers;
}

HelpersQml *HelpersQml::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QString HelpersQml::formatDate(const QDateTime &time) const
{
    return Helpers::formatDate(time);
}

QString HelpersQml::formatRelativeTime(const QDateTime &time) const
{
    return Helpers::formatRelativeTime(time);
}

QString HelpersQml::getImageUrl(const QString &path) const
{
    return Helpers::getImageUrl(path);
}

QString HelpersQml::basename(const QString &path) const
{
    return Helpers::basename(path);
}

QUrl HelpersQml::localFileUrl(const QString &path) const
{
    return QUrl::fromLocalFile(path);
}

QString HelpersQml::buildInviteUrl(const QString &code) const
{
    return Helpers::buildInviteUrl(code);
}

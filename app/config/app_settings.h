#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

/// Settings supplied at build or install time: one JSON file beside the program
/// ("settings.json", or the file named by LUMIVAST_SETTINGS), each key overridable by an
/// environment variable LUMIVAST_<KEY> for development. Never shown to the user, never logged.
class AppSettings final
{
public:
    /// The process-wide settings, read on first use.
    [[nodiscard]] static const AppSettings &instance();
    /// Reads `path`; a missing or unreadable file leaves every value empty and sets `error`.
    [[nodiscard]] static AppSettings load(const QString &path);

    [[nodiscard]] QString backendUrl() const { return value(QStringLiteral("backend_url")); }
    [[nodiscard]] QString anonKey() const { return value(QStringLiteral("anon_key")); }
    [[nodiscard]] QString webDomain() const { return value(QStringLiteral("web_domain")); }
    [[nodiscard]] QString mediaSigningSecret() const
    {
        return value(QStringLiteral("media_signing_secret"));
    }
    [[nodiscard]] QString mediaAppToken() const { return value(QStringLiteral("media_app_token")); }
    [[nodiscard]] QString supportEmail() const { return value(QStringLiteral("support_email")); }
    /// The bound of downloaded pictures on disk: "image_disk_cache_mb" (a number), 500 MB when
    /// absent or not a positive number.
    [[nodiscard]] qint64 imageDiskCacheBytes() const;
    /// The push-messaging project's options (api_key, app_id, project_id, ...).
    [[nodiscard]] QVariantMap pushOptions() const;

    /// A top-level text setting, with the environment override applied.
    [[nodiscard]] QString value(const QString &key) const;
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    QJsonObject m_values;
    QString m_path;
    QString m_error;
};

#pragma once

// The local service as tests reach it: its address and anonymous key, read the way the app reads
// them (LUMIVAST_<KEY> in the environment, else the settings file named by LUMIVAST_SETTINGS,
// both set by lumivast_add_test), and its development endpoints.

#include "await_blocking.h"

#include <supabase/http_client.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <utility>

namespace devserver {

inline QString setting(const char *key)
{
    const QByteArray envName = "LUMIVAST_" + QByteArray(key).toUpper();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    QFile file(qEnvironmentVariable("LUMIVAST_SETTINGS"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(key)).toString();
}

inline QUrl baseUrl()
{
    return QUrl(setting("backend_url"));
}

inline QString anonKey()
{
    return setting("anon_key");
}

/// The token the service's development endpoints (/dev/...) need in X-Dev-Token: from
/// LUMIVAST_DEVSERVER_DEV_TOKEN, else the file scripts/devserver writes at start,
/// <state>/dev-token, with the state folder from LUMIVAST_DEVSERVER_STATE_DIR or, by default,
/// devserver-state beside the build tree's bin/ (where the settings file lives).
inline QByteArray devToken()
{
    if (qEnvironmentVariableIsSet("LUMIVAST_DEVSERVER_DEV_TOKEN"))
        return qgetenv("LUMIVAST_DEVSERVER_DEV_TOKEN").trimmed();
    QString state = qEnvironmentVariable("LUMIVAST_DEVSERVER_STATE_DIR");
    if (state.isEmpty()) {
        const QFileInfo settingsFile(qEnvironmentVariable("LUMIVAST_SETTINGS"));
        state = settingsFile.absoluteDir().filePath(QStringLiteral("../devserver-state"));
    }
    QFile file(state + QStringLiteral("/dev-token"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

/// One request to the service with the anonymous key; `bearer` (a user's access token or another
/// role's key) replaces the key in Authorization. Requests to /dev carry the dev token.
inline supabase::HttpResponse call(const QByteArray &method, const QString &pathAndQuery,
                                   const QJsonObject &body = {}, const QByteArray &bearer = {})
{
    supabase::HttpClient http;
    supabase::HttpRequest request;
    request.method = method;
    request.url = QUrl(baseUrl().toString() + pathAndQuery);
    if (method != "GET" && method != "DELETE") {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.setHeader("Content-Type", "application/json");
    }
    const QByteArray key = anonKey().toLatin1();
    request.setHeader("apikey", key);
    request.setHeader("Authorization", "Bearer " + (bearer.isEmpty() ? key : bearer));
    if (pathAndQuery.startsWith(QLatin1String("/dev/")))
        request.setHeader("X-Dev-Token", devToken());
    return testing::awaitBlocking(http.send(request));
}

/// Seed data, default settings, no faults, no codes sent.
[[nodiscard]] inline bool reset()
{
    return call("POST", QStringLiteral("/dev/reset")).status == 204;
}

/// Changes the service's settings (time-to-live of tokens, rate limits…) until the next reset.
[[nodiscard]] inline bool settings(const QJsonObject &changes)
{
    return call("POST", QStringLiteral("/dev/settings"), changes).status == 200;
}

/// Adds a fault for matching requests until the next reset or clearFaults().
[[nodiscard]] inline bool fault(const QJsonObject &fault)
{
    return call("POST", QStringLiteral("/dev/faults"), fault).status == 201;
}

[[nodiscard]] inline bool clearFaults()
{
    return call("DELETE", QStringLiteral("/dev/faults")).status == 204;
}

/// How many added faults no request has met yet.
inline qsizetype pendingFaults()
{
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/dev/faults")).body).array().size();
}

/// Counts the service's answers to `method` requests under `pathPrefix` from its creation on,
/// through a fault that holds each of them `delayMs` and whose remaining count the service
/// reports. A long hold shows how many such requests a client has in flight at once.
class RequestCounter final
{
public:
    static constexpr int kBudget = 100000;

    explicit RequestCounter(QString pathPrefix, const QString &method = QStringLiteral("GET"),
                            int delayMs = 1)
        : m_prefix(std::move(pathPrefix))
    {
        m_installed = fault({{QStringLiteral("method"), method},
                             {QStringLiteral("path_prefix"), m_prefix},
                             {QStringLiteral("delay_ms"), delayMs},
                             {QStringLiteral("count"), kBudget}});
    }
    [[nodiscard]] bool installed() const { return m_installed; }

    /// Requests met so far; -1 when the service no longer lists the fault.
    [[nodiscard]] int seen() const
    {
        const QJsonArray faults =
            QJsonDocument::fromJson(call("GET", QStringLiteral("/dev/faults")).body).array();
        for (const QJsonValue &listed : faults) {
            const QJsonObject object = listed.toObject();
            if (object.value(QStringLiteral("path_prefix")).toString() == m_prefix)
                return kBudget - object.value(QStringLiteral("count")).toInt();
        }
        return -1;
    }

private:
    QString m_prefix;
    bool m_installed = false;
};

/// The last code sent to `phone`; empty when none was sent.
inline QString otp(const QString &phone)
{
    const auto response = call("GET", QStringLiteral("/dev/otp?phone=") +
                                          QString::fromLatin1(QUrl::toPercentEncoding(phone)));
    if (response.status != 200)
        return {};
    return QJsonDocument::fromJson(response.body).object().value(QStringLiteral("otp")).toString();
}

} // namespace devserver

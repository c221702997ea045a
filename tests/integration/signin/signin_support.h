#pragma once

// Sign-in tests' access to the local service: its dev endpoints, and the app's services pointed
// at it with an in-memory session.

#include "await_blocking.h"
#include "config/app_settings.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"

#include <supabase/http_client.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

namespace signin_support {

inline supabase::HttpResponse devCall(const QByteArray &method, const QByteArray &path,
                                      const QJsonObject &body = {})
{
    supabase::HttpClient http;
    supabase::HttpRequest request;
    request.method = method;
    request.url = QUrl(AppSettings::instance().backendUrl() + QString::fromLatin1(path));
    if (method == "POST") {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.setHeader("Content-Type", "application/json");
    }
    return testing::awaitBlocking(http.send(request));
}

/// Seed data, default settings, no codes sent.
inline bool reset()
{
    return devCall("POST", "/dev/reset").status == 204;
}

inline bool devSettings(const QJsonObject &changes)
{
    return devCall("POST", "/dev/settings", changes).status == 200;
}

/// Arms a fault (see the local service's README): {"method", "path_prefix", "status",
/// "delay_ms", "drop", "count"}.
inline bool fault(const QJsonObject &spec)
{
    return devCall("POST", "/dev/faults", spec).status == 201;
}

/// How many armed faults no request has met yet.
inline qsizetype pendingFaults()
{
    return QJsonDocument::fromJson(devCall("GET", "/dev/faults").body).array().size();
}

/// The last code sent to `phone`; empty when none was sent.
inline QString otp(const QString &phone)
{
    const auto response = devCall("GET", "/dev/otp?phone=" + QUrl::toPercentEncoding(phone));
    if (response.status != 200)
        return {};
    return QJsonDocument::fromJson(response.body).object().value(QStringLiteral("otp")).toString();
}

/// The backend client on the local service (session kept in memory) and the local store in
/// `dataDir`. Once per process.
inline void initServices(const QString &dataDir)
{
    StorageService::init(dataDir);
    if (SupabaseService::instance().isInitialized())
        return;
    supabase::ClientOptions options;
    options.url = QUrl(AppSettings::instance().backendUrl());
    options.anonKey = AppSettings::instance().anonKey();
    options.autoRefreshToken = false;
    testing::awaitBlocking(SupabaseService::instance().initialize(options));
}

/// Signed out, empty store, seed data, on "/welcome".
inline bool freshStart()
{
    if (SupabaseService::instance().isLoggedIn())
        testing::awaitBlocking(SupabaseService::instance().signOut());
    testing::awaitBlocking(StorageService::clearAll());
    Navigator::instance().replaceAll(AppPages::kWelcome);
    return reset();
}

} // namespace signin_support

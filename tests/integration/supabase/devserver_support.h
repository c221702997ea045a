#pragma once

#include "coro_wait.h"
#include "supabase/auth.h"
#include "supabase/client.h"
#include "supabase/exceptions.h"
#include "supabase/session_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

/// The local service as the tests reach it: its address and anon key, and its dev endpoints.
namespace devserver {

inline QByteArray baseUrl()
{
    const QByteArray fromEnv = qgetenv("LUMIVAST_BACKEND_URL");
    return fromEnv.isEmpty() ? QByteArray("http://127.0.0.1:54321") : fromEnv;
}

inline QString anonKey()
{
    QString path = qEnvironmentVariable("LUMIVAST_SETTINGS");
    if (path.isEmpty() || !QFile::exists(path))
        path = QStringLiteral(SUPABASE_TEST_SETTINGS_FILE);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("anon_key"))
        .toString();
}

inline supabase::HttpResponse call(const QByteArray &method, const QByteArray &path,
                                   const QJsonObject &body = {}, const QByteArray &bearer = {})
{
    supabase::HttpClient http;
    supabase::HttpRequest request;
    request.method = method;
    request.url = QUrl::fromEncoded(baseUrl() + path);
    if (method != "GET" && method != "DELETE") {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.setHeader("Content-Type", "application/json");
    }
    const QByteArray key = anonKey().toLatin1();
    request.setHeader("apikey", key);
    request.setHeader("Authorization", "Bearer " + (bearer.isEmpty() ? key : bearer));
    return wait(http.send(request));
}

/// Seed data, default settings, no faults, no codes sent.
inline void reset()
{
    const auto response = call("POST", "/dev/reset");
    QCOMPARE(response.status, 204);
}

inline void settings(const QJsonObject &changes)
{
    QCOMPARE(call("POST", "/dev/settings", changes).status, 200);
}

inline void fault(const QJsonObject &fault)
{
    QCOMPARE(call("POST", "/dev/faults", fault).status, 201);
}

/// The last code sent to the phone ("+…" is sent as %2B).
inline QString otp(const QString &phone)
{
    const auto response = call("GET", "/dev/otp?phone=" + QUrl::toPercentEncoding(phone));
    return QJsonDocument::fromJson(response.body).object().value(QStringLiteral("otp")).toString();
}

inline supabase::ClientOptions options(std::shared_ptr<supabase::SessionStore> store = nullptr,
                                       bool autoRefresh = true)
{
    supabase::ClientOptions result;
    result.url = QUrl::fromEncoded(baseUrl());
    result.anonKey = anonKey();
    result.sessionStore = std::move(store);
    result.autoRefreshToken = autoRefresh;
    return result;
}

/// Sends a code to the phone, reads it from the dev endpoint and verifies it.
inline supabase::Session signIn(supabase::Client &client, const QString &phone)
{
    wait(client.auth().signInWithOtp(phone));
    const QString code = otp(phone);
    if (code.isEmpty())
        return {};
    return wait(client.auth().verifyOtp(phone, code));
}

template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        wait(std::move(task));
    } catch (const supabase::Exception &error) {
        return error.toString();
    }
    return QStringLiteral("<no exception>");
}

inline QList<supabase::Auth::Event> eventsOf(const QSignalSpy &spy)
{
    QList<supabase::Auth::Event> events;
    for (const auto &args : spy)
        events << args.at(0).value<supabase::Auth::Event>();
    return events;
}

} // namespace devserver

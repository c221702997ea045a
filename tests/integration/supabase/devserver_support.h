#pragma once

#include "coro_wait.h"
#include "devserver_client.h"
#include "supabase/auth.h"
#include "supabase/client.h"
#include "supabase/exceptions.h"
#include "supabase/session_store.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

/// The client library's view of the local service: options that point a client at it, signing in
/// through its dev endpoint, and the texts of failures.
namespace devserver {

inline supabase::ClientOptions options(std::shared_ptr<supabase::SessionStore> store = nullptr,
                                       bool autoRefresh = true)
{
    supabase::ClientOptions result;
    result.url = baseUrl();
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

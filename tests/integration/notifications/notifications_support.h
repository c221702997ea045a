#pragma once

// The full inbox of the seed (Nadia: 45 notifications, 17 unread, titles "... #45" newest down
// to "#1") and the service's own view of it, read past the client with the development key.

#include "services/supabase_service.h"

#include "await_blocking.h"
#include "devserver_client.h"
#include "local_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace notifications_support {

using namespace Qt::Literals::StringLiterals;

inline const QString kNadia = u"+15555550120"_s;
inline const QString kNadiaId = u"e0000000-0000-4000-8000-000000000001"_s;
inline const QString kHillHikers = u"e0000000-0000-4000-8000-000000000002"_s;
inline constexpr int kSeeded = 45;
inline constexpr int kSeededUnread = 17;

// The local service's documented development key; it exists only there.
inline const QByteArray kServiceRoleKey =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6Imx1bWl2YXN0bG9jYWwiLCJy"
    "b2xlIjoic2VydmljZV9yb2xlIiwiaWF0IjoxNzY1MDAwMDAwLCJleHAiOjIwODAwMDAwMDB9.1n42gD5gR1ljGiBl6SDu"
    "Ii_Yo_fjoYRg0YywjGK0fuY";

/// Seed data and Nadia signed in.
inline bool signInNadia()
{
    if (SupabaseService::instance().isLoggedIn())
        testing::awaitBlocking(SupabaseService::instance().client().auth().signOut());
    return devserver::reset() && testing::signInWithSentCode(kNadia);
}

/// Nadia's rows at the service, newest first, with the columns asked for.
inline QJsonArray storedRows(const QString &columns = u"notification_id,title,is_read,read_at"_s,
                             const QString &filter = {})
{
    const auto response =
        devserver::call("GET",
                        u"/rest/v1/notifications?user_id=eq."_s + kNadiaId + u"&select="_s +
                            columns + u"&order=created_at.desc,notification_id.desc"_s + filter,
                        {}, kServiceRoleKey);
    return QJsonDocument::fromJson(response.body).array();
}

inline QJsonObject storedRow(const QString &notificationId)
{
    const QJsonArray rows = storedRows(u"*"_s, u"&notification_id=eq."_s + notificationId);
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

} // namespace notifications_support

#pragma once

// The app's services on the local service, a user signed in by phone, and the seed's groups.

#include "await_blocking.h"
#include "config/app_settings.h"
#include "devserver_client.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace groups_support {

using namespace Qt::Literals::StringLiterals;

inline const QString kAsha = u"+15555550101"_s;
inline const QString kBen = u"+15555550106"_s;
inline const QString kChloe = u"+15555550107"_s;
inline const QString kFarid = u"+15555550108"_s;
inline const QString kGita = u"+15555550109"_s;

inline const QString kGoa = u"a0000000-0000-4000-8000-000000000001"_s;
inline const QString kWedding = u"a0000000-0000-4000-8000-000000000002"_s;
inline const QString kMarathon = u"a0000000-0000-4000-8000-000000000010"_s;
inline const QString kDiwali = u"a0000000-0000-4000-8000-000000000011"_s;
inline const QString kBeach = u"c0000000-0000-4000-8000-000000000001"_s;

// The local service's documented development key; it exists only there.
inline const QByteArray kServiceRoleKey =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6Imx1bWl2YXN0bG9jYWwiLCJy"
    "b2xlIjoic2VydmljZV9yb2xlIiwiaWF0IjoxNzY1MDAwMDAwLCJleHAiOjIwODAwMDAwMDB9.1n42gD5gR1ljGiBl6SDu"
    "Ii_Yo_fjoYRg0YywjGK0fuY";

/// Goa's photos: 01 matched to Chloe, 02 unmatched, 03 hidden, 04 deleted, 05 in "Beach".
inline QString goaPhoto(int n)
{
    return u"b0000000-0000-4000-8000-00000000000"_s + QString::number(n);
}

/// The backend client on the local service with an in-memory session; once per process.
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

/// Seed data, and `phone` signed in with the given selfie in the cached profile.
inline bool signInFresh(const QString &phone, const QString &selfieFaceId = {})
{
    auto &auth = SupabaseService::instance().client().auth();
    if (SupabaseService::instance().isLoggedIn())
        testing::awaitBlocking(auth.signOut());
    if (!devserver::reset())
        return false;
    testing::awaitBlocking(auth.signInWithOtp(phone));
    const QString code = devserver::otp(phone);
    if (code.isEmpty())
        return false;
    testing::awaitBlocking(auth.verifyOtp(phone, code));
    QJsonObject profile{{u"name"_s, u"Tester"_s}};
    if (!selfieFaceId.isEmpty())
        profile.insert(u"selfie_face_id"_s, selfieFaceId);
    testing::awaitBlocking(StorageService::setUserData(profile));
    return SupabaseService::instance().isLoggedIn();
}

/// A fault for requests to one procedure.
inline bool rpcFault(const QString &procedure, int status, int count = 1,
                     const QString &message = u"boom"_s)
{
    return devserver::fault({{u"path_prefix"_s, u"/rest/v1/rpc/"_s + procedure},
                             {u"status"_s, status},
                             {u"body"_s, QJsonObject{{u"message"_s, message}}},
                             {u"count"_s, count}});
}

} // namespace groups_support

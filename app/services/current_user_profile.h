#pragma once

#include "models/user_model.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QString>

#include <optional>

/// The signed-in user's own `users` row, for every screen that needs it: fetch it (and keep it
/// under "user_data"), rename the user, read the cached copy. Calls go through the gateway, so
/// its log lines name the caller's label.
class CurrentUserProfile final
{
public:
    /// Selects the signed-in user's row as one row under `label`, caches it as the service sent
    /// it and answers it as a record. Throws when nobody is signed in, when the query fails and
    /// when the row does not read as a record (the cache then keeps what it had).
    [[nodiscard]] static QCoro::Task<UserModel>
    fetch(QString label, std::optional<supabase::CancelToken> cancel = std::nullopt);

    /// Sets the name (trimmed) at the service under `label`, then in the cached row. Throws
    /// when nobody is signed in or the update fails; the cache is then unchanged.
    [[nodiscard]] static QCoro::Task<>
    rename(QString name, QString label, std::optional<supabase::CancelToken> cancel = std::nullopt);

    /// The cached row as a record; none when nothing is cached or the cache does not read as a
    /// record.
    [[nodiscard]] static std::optional<UserModel> cached();
};

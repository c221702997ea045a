#include "services/current_user_profile.h"

#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "utils/app_exception.h"
#include "utils/json_object.h"
#include "utils/redact.h"

#include <supabase/postgrest.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserProfile, "lumivast.profile")

using namespace Qt::Literals::StringLiterals;

namespace {

QString signedInUserId()
{
    const std::optional<QString> userId = SupabaseService::instance().userId();
    if (!userId)
        throw AppException(u"not signed in"_s);
    return *userId;
}

} // namespace

QCoro::Task<UserModel> CurrentUserProfile::fetch(QString label,
                                                 std::optional<supabase::CancelToken> cancel)
{
    SupabaseService &gateway = SupabaseService::instance();
    supabase::QueryBuilder query = gateway.from(u"users"_s).eq(u"user_id"_s, signedInUserId());
    if (cancel)
        query.cancelWith(*cancel);
    const QJsonObject row = co_await gateway.executeSingle(std::move(query), label);
    // Read before it is cached: a row that is not a record must not replace a good copy.
    const UserModel user = UserModel::fromJson(row);
    co_await StorageService::setUserData(row);
    co_return user;
}

QCoro::Task<> CurrentUserProfile::rename(QString name, QString label,
                                         std::optional<supabase::CancelToken> cancel)
{
    const QString userId = signedInUserId();
    const QString trimmed = name.trimmed();
    qCDebug(lcUserProfile).noquote()
        << u"[Supabase] UPDATE users SET [name] WHERE user_id="_s + Redact::id(userId);
    SupabaseService &gateway = SupabaseService::instance();
    supabase::QueryBuilder update = gateway.client()
                                        .from(u"users"_s)
                                        .update(jsonObjectWith(u"name"_s, trimmed))
                                        .eq(u"user_id"_s, userId);
    if (cancel)
        update.cancelWith(*cancel);
    co_await gateway.execute(std::move(update), label);
    QJsonObject row = StorageService::getUserData().value_or(QJsonObject{});
    row.insert(u"name"_s, trimmed);
    co_await StorageService::setUserData(row);
}

std::optional<UserModel> CurrentUserProfile::cached()
{
    if (!StorageService::isOpen())
        return std::nullopt;
    const std::optional<QJsonObject> row = StorageService::getUserData();
    if (!row)
        return std::nullopt;
    try {
        return UserModel::fromJson(*row);
    } catch (const std::invalid_argument &error) {
        qCWarning(lcUserProfile).noquote()
            << u"[Profile] Cached user data unreadable: "_s + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

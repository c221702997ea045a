/*
 * Owns the one backend client and puts logging around the calls made through it. Start-up passes
 * defaultOptions() to initialize(), which creates the client; client() hands it out from then on
 * and throws before that. A query starts at from(), takes its filters from the caller and ends in
 * execute(), executeSingle() or count(), while rpc() and invokeFunction() build and send their
 * request themselves. Their failures are turned into log text by errorText() and rethrown. The
 * session lives in the client's auth part, which currentUser() and userId() read afresh on each
 * call.
 */
#include "services/supabase_service.h"

#include "config/app_settings.h"
#include "utils/app_exception.h"
#include "utils/private_folder.h"

#include <supabase/exceptions.h>
#include <supabase/session_store.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcGateway, "lumivast.gateway")

namespace {

/// The error's text form, as the diagnostic lines and the error mapper see it.
QString errorText(const std::exception &error)
{
    // The two casts come before what(), which exists on every exception and would bypass these
    // types' own toString().
    if (const auto *e = dynamic_cast<const supabase::Exception *>(&error))
        return e->toString();
    if (const auto *e = dynamic_cast<const AppException *>(&error))
        return e->toString();
    return QString::fromUtf8(error.what());
}

// Reads the timer at the moment of the call, so it belongs in the log line after the awaited work:
// 1500 elapsed milliseconds print as "1500ms".
QString ms(const QElapsedTimer &timer)
{
    return QString::number(timer.elapsed()) + QStringLiteral("ms");
}

} // namespace

SupabaseService &SupabaseService::instance()
{
    // Built on first use and kept until the program exits; m_client stays null until initialize()
    // sets it.
    static SupabaseService service;
    return service;
}

supabase::ClientOptions SupabaseService::defaultOptions()
{
    const auto &settings = AppSettings::instance();
    supabase::ClientOptions options;
    options.url = QUrl(settings.backendUrl());
    options.anonKey = settings.anonKey();
    // Adjacent string literals are joined here, so LUMIVAST_APP_VERSION has to be defined as a
    // quoted string.
    options.userAgent = "lumivast-desktop/" LUMIVAST_APP_VERSION;
    // Beside the local store: LUMIVAST_DATA_HOME when set (tests, side-by-side runs).
    const QString dataDir = qEnvironmentVariableIsSet("LUMIVAST_DATA_HOME")
                                ? qEnvironmentVariable("LUMIVAST_DATA_HOME")
                                : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    (void)PrivateFolder::make(dataDir); // the session store reports a folder it cannot use
    options.sessionStore = supabase::createSessionStore(
        {QStringLiteral("Lumivast"), QStringLiteral("supabase-session"),
         QDir(dataDir).filePath(QStringLiteral("session.bin")),
         QStringLiteral("LUMIVAST_SECRET_STORE")});
    options.autoRefreshToken = true;
    return options;
}

QCoro::Task<> SupabaseService::initialize(supabase::ClientOptions options)
{
    // Both checks run before the options are moved away and before m_client is touched, so a
    // refused call leaves the service as it was.
    if (options.url.isEmpty() || !options.url.isValid())
        throw AppException(QStringLiteral("The backend address is not set"));
    if (options.anonKey.isEmpty())
        throw AppException(QStringLiteral("The backend key is not set"));
    // A second call destroys the previous client here, and references obtained earlier from
    // client() dangle.
    m_client = std::make_unique<supabase::Client>(std::move(options), this);
    // Connected before the session is restored, so an event raised during that step is forwarded
    // too.
    connect(&m_client->auth(), &supabase::Auth::authStateChanged, this,
            &SupabaseService::authStateChanged);
    co_await m_client->auth().initialize();
}

supabase::Client &SupabaseService::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is not initialised"));
    return *m_client;
}

std::optional<QJsonObject> SupabaseService::currentUser() const
{
    // Answers nothing before start-up instead of throwing as client() does, so isLoggedIn() can be
    // asked that early.
    if (!m_client)
        return std::nullopt;
    const auto session = m_client->auth().currentSession();
    if (!session || !session->isValid())
        return std::nullopt;
    return session->user();
}

std::optional<QString> SupabaseService::userId() const
{
    const auto user = currentUser();
    if (!user)
        return std::nullopt;
    // A missing or non-string id converts to an empty string, which is answered as no id.
    const QString id = user->value(QStringLiteral("id")).toString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

supabase::QueryBuilder SupabaseService::from(const QString &table, const QString &columns)
{
    // This is not a coroutine: without a client the exception leaves from() directly, not at a
    // later co_await.
    qCDebug(lcGateway).noquote() << QStringLiteral("QUERY %1.select(%2)").arg(table, columns);
    return client().from(table).select(columns);
}

// Query and label are taken by value because the coroutine can outlive the caller's temporaries
// once it suspends; its own copies stay valid.
QCoro::Task<QList<QJsonObject>> SupabaseService::execute(supabase::QueryBuilder query,
                                                         QString label)
{
    QElapsedTimer timer;
    timer.start();
    try {
        const QJsonValue answer = co_await query.execute();
        QList<QJsonObject> rows;
        if (answer.isArray()) {
            // An element that is not an object becomes an empty object instead of being dropped:
            // [{"id":1}, 3] gives two rows, the second one empty.
            for (const QJsonValue &row : answer.toArray())
                rows.append(row.toObject());
        } else if (answer.isObject()) {
            rows.append(answer.toObject());
        }
        qCDebug(lcGateway).noquote()
            << QStringLiteral("%1 ✓ %2 rows (%3)").arg(label).arg(rows.size()).arg(ms(timer));
        co_return rows;
    } catch (const std::exception &e) {
        // The three texts are filled in by one arg() call, so a percent sequence inside the error
        // text is not taken for a place marker.
        qCDebug(lcGateway).noquote()
            << QStringLiteral("%1 ✗ %2 (%3)").arg(label, errorText(e), ms(timer));
        throw;
    }
}

QCoro::Task<QJsonObject> SupabaseService::executeSingle(supabase::QueryBuilder query, QString label)
{
    QElapsedTimer timer;
    timer.start();
    try {
        const QJsonValue answer = co_await query.single().execute();
        // Thrown inside the try, so the handler below logs it like a failed request.
        if (!answer.isObject())
            throw AppException(QStringLiteral("Expected one row from %1").arg(label));
        qCDebug(lcGateway).noquote() << QStringLiteral("%1 ✓ (%2)").arg(label, ms(timer));
        co_return answer.toObject();
    } catch (const std::exception &e) {
        qCDebug(lcGateway).noquote()
            << QStringLiteral("%1 ✗ %2 (%3)").arg(label, errorText(e), ms(timer));
        throw;
    }
}

QCoro::Task<qint64> SupabaseService::count(supabase::QueryBuilder query, QString label)
{
    QElapsedTimer timer;
    timer.start();
    try {
        // Zero is passed on as a normal total; only an exception takes the failure path.
        const qint64 total = co_await query.count();
        qCDebug(lcGateway).noquote()
            << QStringLiteral("%1 ✓ count %2 (%3)").arg(label).arg(total).arg(ms(timer));
        co_return total;
    } catch (const std::exception &e) {
        qCDebug(lcGateway).noquote()
            << QStringLiteral("%1 ✗ %2 (%3)").arg(label, errorText(e), ms(timer));
        throw;
    }
}

QCoro::Task<QJsonValue> SupabaseService::rpc(QString name, OrderedParams params,
                                             std::optional<supabase::CancelToken> cancel)
{
    // Only the keys are logged, which keeps the parameter values out of this line.
    qCDebug(lcGateway).noquote() << QStringLiteral("RPC %1(%2)").arg(name, keyList(params));
    QElapsedTimer timer;
    timer.start();
    try {
        // client() is called inside the try, so a call made before initialize() is logged as a
        // failed RPC as well.
        auto call = client().rpc(name, toObject(params));
        // The token has to be attached before execute() starts the request.
        if (cancel)
            call.cancelWith(*cancel);
        const QJsonValue result = co_await call.execute();
        qCDebug(lcGateway).noquote() << QStringLiteral("RPC %1 ✓ (%2)").arg(name, ms(timer));
        co_return result;
    } catch (const std::exception &e) {
        qCDebug(lcGateway).noquote()
            << QStringLiteral("RPC %1 ✗ %2 (%3)").arg(name, errorText(e), ms(timer));
        throw;
    }
}

QCoro::Task<QJsonObject>
SupabaseService::invokeFunction(QString name, std::optional<OrderedParams> body,
                                std::optional<supabase::CancelToken> cancel)
{
    // No body and an empty parameter list are sent alike, as an empty JSON object.
    const OrderedParams params = body.value_or(OrderedParams{});
    qCDebug(lcGateway).noquote() << QStringLiteral("FUNC %1(%2)").arg(name, keyList(params));
    QElapsedTimer timer;
    timer.start();
    // Set once a status failure has been logged with its details, so the handler does not log it a
    // second time.
    bool logged = false;
    try {
        supabase::FunctionOptions options;
        options.body = toObject(params);
        options.cancel = std::move(cancel);
        const supabase::FunctionResponse response = co_await client().invoke(name, options);
        if (response.status == 200) {
            // This throw leaves the flag unset, so the handler writes its log line.
            if (!response.data.isObject())
                throw AppException(
                    QStringLiteral("Function %1 did not answer with a JSON object").arg(name));
            qCDebug(lcGateway).noquote() << QStringLiteral("FUNC %1 ✓ (%2)").arg(name, ms(timer));
            co_return response.data.toObject();
        }
        // Another 2xx: the function answered, but not with what the caller asked for.
        const QJsonObject data = response.data.toObject();
        // Going through QVariant keeps a numeric message readable: 42 becomes "42", where
        // toString() on the JSON value gives an empty string. A 204 without a body yields
        // "Function call failed (204)".
        const QString message =
            response.data.isObject() && data.contains(QStringLiteral("message"))
                ? data.value(QStringLiteral("message")).toVariant().toString()
                : QStringLiteral("Function call failed (%1)").arg(response.status);
        // The message is filled in last, together with the time, so percent sequences in it are
        // not replaced by later arguments.
        qCDebug(lcGateway).noquote() << QStringLiteral("FUNC %1 ✗ status=%2 %3 (%4)")
                                            .arg(name)
                                            .arg(response.status)
                                            .arg(message, ms(timer));
        logged = true;
        throw AppException(message);
    } catch (const std::exception &e) {
        if (!logged) {
            qCDebug(lcGateway).noquote()
                << QStringLiteral("FUNC %1 ✗ %2 (%3)").arg(name, errorText(e), ms(timer));
        }
        throw;
    }
}

QCoro::Task<QJsonObject> SupabaseService::updateUserMetadata(OrderedParams data)
{
    qCDebug(lcGateway).noquote() << QStringLiteral("AUTH updateUserMetadata keys=") + keyList(data);
    try {
        // The co_await has to stay inside the try, or a failed update would bypass the handler.
        co_return co_await client().auth().updateUser(toObject(data));
    } catch (const std::exception &e) {
        qCDebug(lcGateway).noquote() << QStringLiteral("AUTH updateUserMetadata ✗ ") + errorText(e);
        throw;
    }
}

QCoro::Task<> SupabaseService::signOut()
{
    co_await client().auth().signOut();
}

// Reads the list and not the JSON object, which does not keep the caller's order: b then a prints
// "[b, a]", an empty list "[]".
QString SupabaseService::keyList(const OrderedParams &params)
{
    QStringList keys;
    for (const auto &[key, value] : params)
        keys.append(key);
    return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A key given twice keeps its last value, because insert() replaces: (a, 1), (a, 2) becomes
// {"a":2}, while keyList() still shows a twice.
QJsonObject SupabaseService::toObject(const OrderedParams &params)
{
    QJsonObject object;
    for (const auto &[key, value] : params)
        object.insert(key, value);
    return object;
}

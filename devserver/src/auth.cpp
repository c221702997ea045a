/*
 * Serves phone sign-in by one-time code, token refresh, user lookup and change, and logout over
 * HTTP. Requests to the handlers pass through guarded, which checks the API key and body size and
 * turns exceptions into error answers. sendOtp stores a code, verify trades it for a session and a
 * refresh token, and refresh swaps that token for a new one; the last two answer through
 * sessionResponse. The user and logout calls carry the resulting access token, which requireUser
 * checks against the database. Client errors are thrown, so a change that must outlive one has to
 * be committed before the throw.
 */
#include "auth.h"

#include "crypto.h"

namespace lv {

namespace {

// Error bodies follow the API version the client asked for (2024-01-01 or the legacy shape).
HttpError authError(const httplib::Request &req, int status, const std::string &code,
                    const std::string &message)
{
    // Only the presence of the header counts, not its value. A wrong code gives {"code":
    // "otp_expired", "message": ...} with the header; without it the numeric status 403 takes the
    // "code" field and the name moves to "error_code" and to a response header.
    if (!req.get_header_value("X-Supabase-Api-Version").empty()) {
        return HttpError{status, Json{{"code", code}, {"message", message}}};
    }
    return HttpError{status,
                     Json{{"code", status}, {"error_code", code}, {"msg", message}},
                     {{"x-sb-error-code", code}}};
}

Json parseBody(const httplib::Request &req)
{
    Json body;
    // Valid JSON that is not an object, such as [] or "x", is refused as well, because the
    // handlers look up fields by key. The depth test runs only after a failure and merely picks
    // the clearer message.
    if (!parseJson(req.body, body) || !body.is_object()) {
        throw authError(req, 400, "bad_json",
                        jsonTooDeep(req.body)
                            ? "Could not parse request body as JSON: nested deeper than " +
                                  std::to_string(kMaxJsonDepth) + " levels"
                            : std::string("Could not parse request body as JSON"));
    }
    return body;
}

// Reads an optional field of the expected JSON type; wrong types are the client's fault.
template<typename Check>
const Json *optionalField(const httplib::Request &req, const Json &body, const char *key,
                          Check check, const char *typeName)
{
    auto it = body.find(key);
    // An explicit null counts as absent, so {"channel": null} and {} behave alike.
    if (it == body.end() || it->is_null()) {
        return nullptr;
    }
    if (!check(*it)) {
        throw authError(req, 400, "bad_json",
                        std::string("Could not parse request body as JSON: \"") + key +
                            "\" must be " + typeName);
    }
    // The pointer refers into body, so body must stay alive and unchanged for as long as the
    // caller uses the field. The handlers keep it as a local const for this reason.
    return &*it;
}

const auto isString = [](const Json &j) { return j.is_string(); };
const auto isBool = [](const Json &j) { return j.is_boolean(); };
const auto isObject = [](const Json &j) { return j.is_object(); };

// Lets the database build the public form of a user, read through the caller's transaction so that
// its own uncommitted changes show. A missing row, a null or unreadable JSON throws runtime_error,
// not an HttpError, and guarded then answers 500.
Json userJson(Tx &tx, const std::string &userId)
{
    auto r = tx.exec("SELECT auth.user_json($1)::text", {userId});
    Json user;
    if (r.rows() == 0 || r.isNull(0, 0) || !parseJson(r.get(0, 0), user)) {
        throw std::runtime_error("user vanished");
    }
    return user;
}

// Access token and response body of a session, as /verify and /token answer them.
Json sessionResponse(App &app, Tx &tx, const std::string &userId, const std::string &sessionId,
                     const std::string &refreshToken)
{
    const RuntimeSettings s = app.settings.get();
    // Not const on purpose: operator[] below is the mutating form, which adds a null member when a
    // metadata key is absent.
    Json user = userJson(tx, userId);
    // One clock reading feeds iat, exp and the amr timestamp, so they agree. With now = 1000 and a
    // lifetime of 3600, exp is 4600 in the token, and the body repeats it as expires_at next to
    // expires_in 3600.
    const int64_t now = nowSeconds();
    const int64_t exp = now + s.access_token_ttl_seconds;
    Json claims = {
        {"iss", app.issuer()},
        {"sub", userId},
        {"aud", "authenticated"},
        {"exp", exp},
        {"iat", now},
        {"email", ""},
        {"phone", user.value("phone", "")},
        {"app_metadata", user["app_metadata"]},
        {"user_metadata", user["user_metadata"]},
        {"role", "authenticated"},
        {"aal", "aal1"},
        {"amr", Json::array({Json{{"method", "otp"}, {"timestamp", now}}})},
        {"session_id", sessionId},
        {"is_anonymous", false},
    };
    return Json{
        {"access_token", signJwt(claims, app.config.jwtSecret)},
        {"token_type", "bearer"},
        {"expires_in", s.access_token_ttl_seconds},
        {"expires_at", exp},
        {"refresh_token", refreshToken},
        {"user", user},
    };
}

// The signed-in user behind a bearer token, for /user and /logout.
struct TokenUser
{
    std::string userId;
    // Empty when the token has no session_id claim.
    std::string sessionId;
};

// Checks the signature and expiry first, then that the user and session still exist. Because of
// the database lookups, deleting a session row ends the use of its access tokens here at once,
// even when they have not expired. Call it before any change is made on behalf of the user.
TokenUser requireUser(App &app, const httplib::Request &req, Tx &tx)
{
    const std::string token = bearerToken(req);
    if (token.empty()) {
        throw authError(req, 401, "no_authorization",
                        "This endpoint requires a valid Bearer token");
    }
    const JwtCheck check =
        verifyJwt(token, app.config.jwtSecret, app.settings.get().jwt_leeway_seconds);
    // Expiry is tested before the general case only to give its own message; both answer 403,
    // while a missing token answers 401.
    if (check.status == JwtStatus::Expired) {
        throw authError(req, 403, "bad_jwt",
                        "invalid JWT: unable to parse or verify signature, token has invalid "
                        "claims: token is expired");
    }
    if (check.status != JwtStatus::Valid) {
        throw authError(req, 403, "bad_jwt",
                        "invalid JWT: unable to parse or verify signature, signature is invalid");
    }
    TokenUser who{stringField(check.claims, "sub"), stringField(check.claims, "session_id")};
    if (who.userId.empty()) {
        throw authError(req, 403, "bad_jwt", "invalid claim: missing sub claim");
    }
    // Comparing as text means a sub claim that is not a well-formed id finds no row and gets the
    // 403 below, where casting the claim to the id type could raise a database error.
    auto user = tx.exec("SELECT 1 FROM auth.users WHERE id::text = $1", {who.userId});
    if (user.rows() == 0) {
        throw authError(req, 403, "user_not_found", "User from sub claim in JWT does not exist");
    }
    // A token without a session_id claim skips this check and is accepted on its user alone.
    if (!who.sessionId.empty()) {
        auto session = tx.exec("SELECT 1 FROM auth.sessions WHERE id::text = $1", {who.sessionId});
        if (session.rows() == 0) {
            throw authError(req, 403, "session_not_found",
                            "Session from session_id claim in JWT does not exist");
        }
    }
    return who;
}

// Wraps a handler with the shared database gate, the API key check and the size limit, and is the
// single place where exceptions become responses. The gate is taken before the try block and held
// until the response is filled in, error answers included.
template<typename Fn>
void guarded(App &app, const httplib::Request &req, httplib::Response &res, Fn fn)
{
    const auto gate = app.shareDatabase();
    try {
        requireApiKey(app, req);
        // Tested before fn runs, so an oversized body is never parsed. A body of exactly
        // max_body_bytes still passes.
        if (req.body.size() > static_cast<size_t>(app.settings.get().max_body_bytes)) {
            throw HttpError{413, Json{{"message", "Payload too large"}}};
        }
        fn();
    } catch (const HttpError &e) {
        sendError(res, e);
    } catch (const PgError &e) {
        // SQLSTATE class 22 means a data exception, which here comes from the values sent, so the
        // client gets a 400 with the database's message instead of a server error.
        if (startsWith(e.sqlstate, "22")) { // text the database cannot hold, e.g. a NUL
            sendError(res, authError(req, 400, "validation_failed",
                                     "The request holds text that is not valid: " + e.message));
            return;
        }
        // The details go to the log only; the client gets a general message. A lost connection
        // answers 503, since a retry may work, and other database errors answer 500.
        logLine("[auth] database error " + e.sqlstate + ": " + e.message);
        sendError(res, authError(req, e.connectionLost ? 503 : 500, "unexpected_failure",
                                 "Unexpected failure, please check server logs for more "
                                 "information"));
    } catch (const std::exception &e) {
        // Takes what the handlers above did not, such as the runtime_error of userJson.
        logLine(std::string("[auth] error: ") + e.what());
        sendError(res, authError(req, 500, "unexpected_failure",
                                 "Unexpected failure, please check server logs for more "
                                 "information"));
    }
}

// Creates the user on first contact, then stores a new code for the phone. The checks run from
// cheap to costly: fields, phone format, signup permission, the wait per phone, and last the
// hourly limit. All database writes share one transaction, and the commit comes after every check
// that can refuse the request.
void sendOtp(App &app, const httplib::Request &req, httplib::Response &res)
{
    const Json body = parseBody(req);
    const Json *phoneField = optionalField(req, body, "phone", isString, "a string");
    const Json *channel = optionalField(req, body, "channel", isString, "a string");
    const Json *createUser = optionalField(req, body, "create_user", isBool, "a boolean");
    const Json *data = optionalField(req, body, "data", isObject, "an object");
    if (!phoneField) {
        // Looks for the key alone, so even {"email": null} is told that email logins are disabled
        // instead of getting the general message.
        if (body.contains("email")) {
            throw authError(req, 400, "email_provider_disabled", "Email logins are disabled");
        }
        throw authError(req, 400, "validation_failed",
                        "Only an email address or phone number should be provided");
    }
    // A missing channel is accepted and logged as "sms" further down.
    if (channel && *channel != "sms" && *channel != "whatsapp") {
        throw authError(req, 400, "validation_failed", "Invalid channel");
    }
    const std::string phone = normalizePhone(phoneField->get<std::string>());
    if (phone.empty()) {
        throw authError(req, 400, "validation_failed",
                        "Invalid phone number format (E.164 required)");
    }
    const RuntimeSettings s = app.settings.get();

    Tx tx(app.admin);
    // Codes for one phone are handed out one at a time: concurrent first codes would both
    // create the user, and the resend limit would see neither.
    tx.exec("SELECT pg_advisory_xact_lock(hashtext('otp:' || $1))", {phone});
    auto user = tx.exec("SELECT id FROM auth.users WHERE phone = $1", {phone});
    std::string userId;
    if (user.rows() == 0) {
        // An absent create_user means yes; only an explicit false stops the signup of an unknown
        // phone.
        if (createUser && !createUser->get<bool>()) {
            throw authError(req, 422, "otp_disabled", "Signups not allowed for otp");
        }
        // The data field is stored only here, when the user is new; for a known phone it is
        // checked for type and then ignored. Without it the null parameter falls back to an empty
        // object.
        auto created =
            tx.exec("INSERT INTO auth.users (phone, raw_user_meta_data, confirmation_sent_at) "
                    "VALUES ($1, coalesce($2::jsonb, '{}'), now()) RETURNING id",
                    {phone, data ? std::optional(data->dump()) : std::nullopt});
        userId = created.get(0, 0);
    } else {
        userId = user.get(0, 0);
    }
    // Returns a row only while the wait is still running, holding the seconds left. With an
    // interval of 60 and a code sent 12.4 seconds ago, 47.6 is rounded up to 48. The floor of 1
    // keeps the message from saying 0 when time runs on between the filter and the result.
    // clock_timestamp() is used since now() stands still at the start of the transaction, before
    // any wait for the lock. An interval of 0 turns the limit off.
    auto last = tx.exec("SELECT greatest(1, ceil($2::int - extract(epoch FROM "
                        "clock_timestamp() - sent_at)))::int FROM auth.one_time_codes "
                        "WHERE phone = $1 AND $2::int > 0 "
                        "AND sent_at > clock_timestamp() - make_interval(secs => $2::int)",
                        {phone, std::to_string(s.sms_resend_interval_seconds)});
    if (last.rows() > 0) {
        throw authError(req, 429, "over_sms_send_rate_limit",
                        "For security purposes, you can only request this after " + last.get(0, 0) +
                            " seconds.");
    }
    // Asked only after the wait per phone has passed, so a request refused there does not reach
    // the hourly limit.
    if (!app.sms.allow(s.sms_max_per_hour)) {
        throw authError(req, 429, "over_sms_send_rate_limit", "SMS rate limit exceeded");
    }
    const std::string code = randomDigits(static_cast<size_t>(s.otp_length));
    // There is one row per phone, so a new code replaces the old one, which stops working at once.
    // Clearing used_at and failed_attempts is needed, or the new code would inherit the used or
    // exhausted state of the last.
    auto stored = tx.exec(
        "INSERT INTO auth.one_time_codes (phone, user_id, code, sent_at, expires_at) "
        "VALUES ($1, $2, $3, now(), now() + make_interval(secs => $4::int)) "
        "ON CONFLICT (phone) DO UPDATE SET user_id = EXCLUDED.user_id, code = EXCLUDED.code, "
        "sent_at = EXCLUDED.sent_at, expires_at = EXCLUDED.expires_at, used_at = NULL, "
        "failed_attempts = 0 "
        "RETURNING auth.iso(expires_at)",
        {phone, userId, code, std::to_string(s.otp_ttl_seconds)});
    tx.exec("UPDATE auth.users SET confirmation_sent_at = now() WHERE id = $1", {userId});
    tx.commit();
    // There is no SMS gateway here: in dev mode the log is the delivery channel. Outside dev
    // mode codes stay secret.
    const std::string via = channel ? channel->get<std::string>() : std::string("sms");
    // Logged after the commit, so a code that shows up in the log is one that verify can find.
    logLine("[otp] code for +" + phone + " via " + via +
            (app.config.dev ? ": " + code : std::string(" sent")) + " (expires " +
            stored.get(0, 0) + ")");
    sendJson(res, 200, Json{{"message_id", randomUuid()}});
}

// Trades a valid code for a session and its first refresh token. Using up the code, confirming the
// phone and creating the session belong to one transaction, so a failure midway does not leave a
// half-made sign-in.
void verify(App &app, const httplib::Request &req, httplib::Response &res)
{
    const Json body = parseBody(req);
    const Json *type = optionalField(req, body, "type", isString, "a string");
    const Json *token = optionalField(req, body, "token", isString, "a string");
    const Json *phoneField = optionalField(req, body, "phone", isString, "a string");
    if (!type || !token) {
        throw authError(req, 400, "validation_failed", "Verify requires a verification type");
    }
    if (*type != "sms") {
        throw authError(req, 400, "validation_failed",
                        "Only phone codes of type \"sms\" are supported");
    }
    if (!phoneField) {
        throw authError(req, 400, "validation_failed", "Only a phone number should be provided");
    }
    const std::string phone = normalizePhone(phoneField->get<std::string>());
    if (phone.empty()) {
        throw authError(req, 400, "validation_failed",
                        "Invalid phone number format (E.164 required)");
    }
    const RuntimeSettings s = app.settings.get();
    Tx tx(app.admin);
    // A code takes a few wrong guesses, then it is void: guessing needs a new code each time,
    // and those are rate-limited. Concurrent guesses queue on the row lock, so the count holds.
    auto hit = tx.exec("UPDATE auth.one_time_codes SET used_at = now() "
                       "WHERE phone = $1 AND code = $2 AND used_at IS NULL AND expires_at > now() "
                       "AND failed_attempts < $3::int RETURNING user_id",
                       {phone, token->get<std::string>(), std::to_string(s.otp_max_attempts)});
    if (hit.rows() == 0) {
        // Matches by phone alone, since the guessed code is not the stored one. If the phone has
        // no unused code, nothing changes and the answer is the same, so the client cannot tell a
        // wrong code from an expired, used or missing one.
        tx.exec("UPDATE auth.one_time_codes SET failed_attempts = failed_attempts + 1 "
                "WHERE phone = $1 AND used_at IS NULL",
                {phone});
        // Commit before throwing, or the raised count would be lost and guessing would have no
        // limit.
        tx.commit();
        throw authError(req, 403, "otp_expired", "Token has expired or is invalid");
    }
    const std::string userId = hit.get(0, 0);
    auto banned = tx.exec("SELECT banned_until IS NOT NULL AND banned_until > now() "
                          "FROM auth.users WHERE id = $1",
                          {userId});
    // A user row that is gone is treated like a ban. The throw comes before the commit, so no
    // session is created.
    if (banned.rows() == 0 || banned.get(0, 0) == "t") {
        throw authError(req, 403, "user_banned", "User is banned");
    }
    // coalesce keeps the time of the first confirmation; later sign-ins move only last_sign_in_at
    // and updated_at.
    tx.exec("UPDATE auth.users SET phone_confirmed_at = coalesce(phone_confirmed_at, now()), "
            "last_sign_in_at = now(), updated_at = now() WHERE id = $1",
            {userId});
    auto session =
        tx.exec("INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id", {userId});
    const std::string refresh = randomToken(16);
    tx.exec("INSERT INTO auth.refresh_tokens (token, session_id, user_id) VALUES ($1, $2, $3)",
            {refresh, session.get(0, 0), userId});
    // Built before the commit so that it reads the user with the updates above, and so that a
    // failure here does not leave a session whose tokens nobody received.
    Json answer = sessionResponse(app, tx, userId, session.get(0, 0), refresh);
    tx.commit();
    sendJson(res, 200, answer);
}

// Rotates refresh tokens: the presented token is revoked and a successor is stored in the same
// session. A revoked token that comes back is either answered with the session's current token or
// ends the session, depending on how long ago it was revoked.
void refresh(App &app, const httplib::Request &req, httplib::Response &res)
{
    const std::string grant = req.get_param_value("grant_type");
    if (grant != "refresh_token") {
        throw authError(req, 400, "validation_failed",
                        grant.empty() ? "missing grant type" : "unsupported_grant_type");
    }
    const Json body = parseBody(req);
    const Json *token = optionalField(req, body, "refresh_token", isString, "a string");
    if (!token || token->get<std::string>().empty()) {
        throw authError(req, 400, "validation_failed", "Refresh token is required");
    }
    const RuntimeSettings s = app.settings.get();
    Tx tx(app.admin);
    // Result columns by index: 0 token id, 1 revoked, 2 session, 3 user, 4 seconds since creation,
    // 5 seconds since the last update, 6 banned. The checks below rely on this order. FOR UPDATE
    // OF rt makes two requests with the same token run one after the other, so they cannot both
    // rotate it; the user row is not locked.
    auto row = tx.exec("SELECT rt.id, rt.revoked, rt.session_id, rt.user_id, "
                       "extract(epoch FROM now() - rt.created_at)::bigint, "
                       "extract(epoch FROM now() - rt.updated_at)::bigint, "
                       "coalesce(u.banned_until > now(), false) "
                       "FROM auth.refresh_tokens rt JOIN auth.users u ON u.id = rt.user_id "
                       "WHERE rt.token = $1 FOR UPDATE OF rt",
                       {token->get<std::string>()});
    if (row.rows() == 0) {
        throw authError(req, 400, "refresh_token_not_found",
                        "Invalid Refresh Token: Refresh Token Not Found");
    }
    const std::string sessionId = row.get(0, 2);
    const std::string userId = row.get(0, 3);
    if (row.get(0, 6) == "t") {
        throw authError(req, 400, "user_banned", "Invalid Refresh Token: User Banned");
    }
    if (row.get(0, 1) == "t") {
        // A token used twice: within the grace interval the current token is handed out again;
        // later it means theft, so the whole session is revoked.
        if (s.refresh_token_reuse_interval_seconds > 0 &&
            std::stoll(row.get(0, 5)) <= s.refresh_token_reuse_interval_seconds) {
            // With an interval of 10, a token revoked 4 seconds ago gets the newest live token of
            // its session, which helps a client that lost the first answer or sent two requests at
            // once. No new token is stored on this path, only a new access token is signed.
            auto active = tx.exec("SELECT token FROM auth.refresh_tokens WHERE session_id = $1 "
                                  "AND NOT revoked ORDER BY id DESC LIMIT 1",
                                  {sessionId});
            if (active.rows() > 0) {
                Json answer = sessionResponse(app, tx, userId, sessionId, active.get(0, 0));
                tx.commit();
                sendJson(res, 200, answer);
                return;
            }
        }
        // Reached when the token was revoked too long ago, when the interval is 0, or when the
        // session has no live token left. The commit must come before the throw, or the session
        // would survive.
        tx.exec("DELETE FROM auth.sessions WHERE id = $1", {sessionId});
        tx.commit();
        throw authError(req, 400, "refresh_token_already_used",
                        "Invalid Refresh Token: Already Used");
    }
    // Age counts from the creation of this token, and each rotation creates a new one, so the
    // limit measures inactivity and not the total length of the session. A value of 0 turns it
    // off.
    if (s.refresh_token_ttl_seconds > 0 &&
        std::stoll(row.get(0, 4)) > s.refresh_token_ttl_seconds) {
        tx.exec("DELETE FROM auth.sessions WHERE id = $1", {sessionId});
        tx.commit();
        throw authError(req, 400, "session_expired",
                        "Invalid Refresh Token: Session Expired (Inactivity)");
    }
    // Setting updated_at starts the reuse interval: it is the time that column 5 of the query
    // above is measured from.
    tx.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE id = $1",
            {row.get(0, 0)});
    const std::string next = randomToken(16);
    tx.exec("INSERT INTO auth.refresh_tokens (token, session_id, user_id, parent) "
            "VALUES ($1, $2, $3, $4)",
            {next, sessionId, userId, token->get<std::string>()});
    tx.exec("UPDATE auth.sessions SET refreshed_at = now() WHERE id = $1", {sessionId});
    Json answer = sessionResponse(app, tx, userId, sessionId, next);
    tx.commit();
    sendJson(res, 200, answer);
}

void getUser(App &app, const httplib::Request &req, httplib::Response &res)
{
    Tx tx(app.admin, true);
    // The check and the read below share one transaction.
    const TokenUser who = requireUser(app, req, tx);
    Json user = userJson(tx, who.userId);
    tx.commit();
    sendJson(res, 200, user);
}

// Changes user metadata and nothing else. The token is checked before the body is parsed, so a
// caller without a valid token gets the authorization error even when the JSON is broken.
void updateUser(App &app, const httplib::Request &req, httplib::Response &res)
{
    Tx tx(app.admin);
    const TokenUser who = requireUser(app, req, tx);
    const Json body = parseBody(req);
    for (const auto &[key, value] : body.items()) {
        // Other keys pass when they are null, so a client that sends {"email": null, "data":
        // {...}} is not refused.
        if (key != "data" && !value.is_null()) {
            throw authError(req, 422, "validation_failed",
                            "Only user metadata (\"data\") can be changed here; the local service "
                            "does not change " +
                                key);
        }
    }
    const Json *data = optionalField(req, body, "data", isObject, "an object");
    if (data) {
        // Splits the change into keys to set and keys to drop, since a null means removal. Stored
        // {"a": 1, "b": 2} with data {"b": null, "c": 3} gives set {"c": 3} and removed ["b"], and
        // the result is {"a": 1, "c": 3}. The merge is shallow: a nested object replaces the
        // stored one whole.
        Json set = Json::object();
        std::vector<std::string> removed;
        for (const auto &[key, value] : data->items()) {
            if (value.is_null()) {
                removed.push_back(key);
            } else {
                set[key] = value;
            }
        }
        tx.exec("UPDATE auth.users SET raw_user_meta_data = (raw_user_meta_data || $2::jsonb) "
                "- ARRAY(SELECT jsonb_array_elements_text($3::jsonb)), updated_at = now() "
                "WHERE id::text = $1",
                {who.userId, set.dump(), Json(removed).dump()});
    }
    // Without a data field nothing is written, and the answer is the user as stored.
    Json user = userJson(tx, who.userId);
    tx.commit();
    sendJson(res, 200, user);
}

// Ends sessions by deleting their rows, which requireUser then no longer finds. The scope is
// checked before the token, so an unknown scope answers 400 even without one; a missing scope
// means "global".
void logout(App &app, const httplib::Request &req, httplib::Response &res)
{
    const std::string scope =
        req.has_param("scope") ? req.get_param_value("scope") : std::string("global");
    if (scope != "local" && scope != "global" && scope != "others") {
        throw authError(req, 400, "validation_failed",
                        "Unsupported logout scope \"" + scope + "\"");
    }
    Tx tx(app.admin);
    const TokenUser who = requireUser(app, req, tx);
    if (scope == "local") {
        // For a token without a session_id claim the parameter is empty and no row matches, yet
        // the answer is still 204.
        tx.exec("DELETE FROM auth.sessions WHERE id::text = $1", {who.sessionId});
    } else if (scope == "global") {
        tx.exec("DELETE FROM auth.sessions WHERE user_id::text = $1", {who.userId});
    } else {
        tx.exec("DELETE FROM auth.sessions WHERE user_id::text = $1 AND id::text <> $2",
                {who.userId, who.sessionId});
    }
    tx.commit();
    res.status = 204;
}

} // namespace

// Connects paths to handlers. The stored callbacks keep a reference to app, so app must outlive
// the server.
void registerAuth(httplib::Server &server, App &app)
{
    // Turns a handler into a server callback that runs inside guarded. The inner lambda copies fn,
    // because the parameter is gone by the time a request arrives. Handlers are plain function
    // pointers, so a lambda passed here must not capture anything.
    auto route = [&app](void (*fn)(App &, const httplib::Request &, httplib::Response &)) {
        return [&app, fn](const httplib::Request &req, httplib::Response &res) {
            guarded(app, req, res, [&] { fn(app, req, res); });
        };
    };
    server.Post("/auth/v1/otp", route(sendOtp));
    server.Post("/auth/v1/verify", route(verify));
    server.Post("/auth/v1/token", route(refresh));
    server.Get("/auth/v1/user", route(getUser));
    server.Put("/auth/v1/user", route(updateUser));
    server.Post("/auth/v1/logout", route(logout));
    // Registered without route, so it answers without an API key and without waiting for the
    // database gate.
    server.Get("/auth/v1/health", [](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200,
                 Json{{"version", "lumivast-devserver"},
                      {"name", "GoTrue"},
                      {"description", "Local stand-in of the auth service"}});
    });
    // Goes through route and so needs the API key, though the answer is fixed and reads no
    // setting.
    server.Get("/auth/v1/settings",
               route([](App &, const httplib::Request &, httplib::Response &res) {
                   sendJson(res, 200,
                            Json{{"external", Json{{"phone", true}, {"email", false}}},
                                 {"disable_signup", false},
                                 {"mailer_autoconfirm", false},
                                 {"phone_autoconfirm", false},
                                 {"sms_provider", "log"}});
               }));
}

} // namespace lv

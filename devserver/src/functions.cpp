#include "functions.h"

#include "account_functions.h"
#include "crypto.h"
#include "photo_functions.h"

#include <algorithm>

namespace lv {

namespace {

FunctionReply fail(int status, const std::string &message)
{
    return FunctionReply{status, Json{{"message", message}}};
}

// Makes sure the caller's profile row exists (the report and currency belong to it).
void ensureProfileRow(Tx &tx, const std::string &userId)
{
    tx.exec("INSERT INTO private.users (user_id, phone, auth_provider) "
            "SELECT id, CASE WHEN phone IS NULL THEN NULL ELSE '+' || phone END, 'phone' "
            "FROM auth.users WHERE id::text = $1 ON CONFLICT (user_id) DO NOTHING",
            {userId});
}

FunctionReply clientContextWrite(FunctionCall &call)
{
    const Json &body = requireObjectBody(call);
    static const std::vector<std::string> textKeys = {
        "phone",   "user_id",    "platform",       "device_model", "device_manufacturer",
        "os_name", "os_version", "app_version",    "app_build",    "sim_country",
        "locale",  "timezone",   "trigger_source", "client_time"};
    for (const auto &[key, value] : body.items()) {
        const bool text = std::find(textKeys.begin(), textKeys.end(), key) != textKeys.end();
        if (key == "extra") {
            if (!value.is_object() && !value.is_null()) {
                throw FunctionError{400, "\"extra\" must be an object"};
            }
        } else if (!text) {
            throw FunctionError{400, "Unknown field \"" + key + "\""};
        } else if (!value.is_string() && !value.is_null()) {
            throw FunctionError{400, "\"" + key + "\" must be a string"};
        }
    }
    const std::string platform = stringField(body, "platform");
    const std::string trigger = stringField(body, "trigger_source");
    if (platform.empty() || trigger.empty()) {
        throw FunctionError{400, "\"platform\" and \"trigger_source\" are required"};
    }
    const std::string claimedUser = stringField(body, "user_id");
    if (stringField(body, "phone").empty() && claimedUser.empty()) {
        throw FunctionError{400, "\"phone\" or \"user_id\" is required"};
    }
    // The report is linked to the verified caller only; a body naming someone else is refused.
    std::optional<std::string> userId;
    if (call.caller.role == "authenticated" && !call.caller.userId.empty()) {
        if (!claimedUser.empty() && claimedUser != call.caller.userId) {
            throw FunctionError{403, "user_id does not match the signed-in user"};
        }
        userId = call.caller.userId;
    }
    auto field = [&](const char *key) -> std::optional<std::string> {
        auto it = body.find(key);
        if (it == body.end() || it->is_null()) {
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    Tx tx(call.app.admin);
    if (userId) {
        ensureProfileRow(tx, *userId);
    }
    auto r = tx.exec(
        "INSERT INTO public.client_context_reports (user_id, phone, platform, device_model, "
        "device_manufacturer, os_name, os_version, app_version, app_build, sim_country, locale, "
        "timezone, trigger_source, client_time, extra) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15::jsonb) "
        "RETURNING id",
        {userId, field("phone"), platform, field("device_model"), field("device_manufacturer"),
         field("os_name"), field("os_version"), field("app_version"), field("app_build"),
         field("sim_country"), field("locale"), field("timezone"), trigger, field("client_time"),
         body.contains("extra") && body["extra"].is_object() ? std::optional(body["extra"].dump())
                                                             : std::nullopt});
    tx.commit();
    return FunctionReply{200, Json{{"ok", true}, {"id", std::stoll(r.get(0, 0))}}};
}

FunctionReply userInitCurrency(FunctionCall &call)
{
    const std::string userId = requireUser(call);
    if (!call.body.is_null() && !call.body.is_object()) {
        throw FunctionError{400, "Body must be a JSON object"};
    }
    Tx tx(call.app.admin);
    ensureProfileRow(tx, userId);
    // Numbers from India pay in rupees; everyone else in dollars.
    auto r = tx.exec("UPDATE private.users SET currency = coalesce(currency, "
                     "CASE WHEN phone LIKE '+91%' THEN 'INR' ELSE 'USD' END) "
                     "WHERE user_id::text = $1 RETURNING currency",
                     {userId});
    tx.commit();
    if (r.rows() == 0) {
        throw FunctionError{404, "User not found"};
    }
    return FunctionReply{200, Json{{"currency", r.get(0, 0)}}};
}

FunctionReply getTestOtp(FunctionCall &call)
{
    const Json &body = requireObjectBody(call);
    const std::string raw = stringField(body, "phone");
    const std::string phone = normalizePhone(raw);
    if (phone.empty()) {
        throw FunctionError{400, "\"phone\" must be an E.164 phone number"};
    }
    const auto reviewPhones = call.app.settings.get().review_phones;
    if (std::find(reviewPhones.begin(), reviewPhones.end(), "+" + phone) == reviewPhones.end()) {
        throw FunctionError{404, "Not a test number"};
    }
    Tx tx(call.app.admin, true);
    auto r = tx.exec("SELECT code FROM auth.one_time_codes WHERE phone = $1 AND used_at IS NULL "
                     "AND expires_at > now() AND failed_attempts < $2::int",
                     {phone, std::to_string(call.app.settings.get().otp_max_attempts)});
    tx.commit();
    if (r.rows() == 0) {
        throw FunctionError{410, "Code expired. Please request a new one."};
    }
    return FunctionReply{200, Json{{"otp", r.get(0, 0)}}};
}

} // namespace

const Json &requireObjectBody(const FunctionCall &call)
{
    if (!call.body.is_object()) {
        throw FunctionError{400, "Body must be a JSON object"};
    }
    return call.body;
}

std::string requireUser(const FunctionCall &call)
{
    if (call.caller.role != "authenticated" || call.caller.userId.empty()) {
        throw FunctionError{401, "Sign in required"};
    }
    return call.caller.userId;
}

const std::map<std::string, FunctionEntry, std::less<>> &functionTable()
{
    // Avatar and logo uploads; the functions apply their own, smaller limits.
    constexpr size_t kUploadBodyBytes = 32 * 1024 * 1024;
    static const std::map<std::string, FunctionEntry, std::less<>> table = {
        {"client-context-write", {clientContextWrite}},
        {"user-init-currency", {userInitCurrency}},
        {"get-test-otp", {getTestOtp}},
        {"photo-presign", {photoPresign}},
        {"photo-presign-batch", {photoPresignBatch}},
        {"photo-create", {photoCreate}},
        {"group-update", {groupUpdate, kUploadBodyBytes}},
        {"group-delete", {groupDelete}},
        {"group-storage-stats", {groupStorageStats}},
        {"record-ad-view", {recordAdView}},
        {"notification-delete", {notificationDelete}},
        {"subscription-cancel", {subscriptionCancel}},
        {"subscription-resume", {subscriptionResume}},
        {"user-delete-account", {userDeleteAccount}},
        {"watermark-upload", {watermarkUpload, kUploadBodyBytes}},
        {"watermark-delete", {watermarkDelete}},
    };
    return table;
}

namespace {

void invoke(App &app, const httplib::Request &req, httplib::Response &res)
{
    const auto gate = app.shareDatabase();
    try {
        requireApiKey(app, req);
        const std::string name = req.matches[1];
        const auto &table = functionTable();
        auto it = table.find(name);
        if (it == table.end()) {
            throw HttpError{
                404, Json{{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}}};
        }
        // The platform's JWT gate runs before any function code.
        const std::string token = bearerToken(req);
        if (token.empty()) {
            throw HttpError{401, Json{{"code", 401}, {"message", "Missing authorization header"}}};
        }
        const JwtCheck check =
            verifyJwt(token, app.config.jwtSecret, app.settings.get().jwt_leeway_seconds);
        if (check.status != JwtStatus::Valid) {
            throw HttpError{401, Json{{"code", 401}, {"message", "Invalid JWT"}}};
        }
        const size_t limit = it->second.maxBodyBytes
                                 ? it->second.maxBodyBytes
                                 : static_cast<size_t>(app.settings.get().max_body_bytes);
        if (req.body.size() > limit) {
            throw HttpError{413, Json{{"message", "Payload too large"}}};
        }
        FunctionCall call{app, req, Caller{}, Json()};
        call.caller.role = stringField(check.claims, "role");
        call.caller.claims = check.claims;
        call.caller.userId = stringField(check.claims, "sub");
        // Bodies are read as JSON whatever their declared type, as functions calling
        // req.json() do; multipart bodies and other text stay in call.http (req.files, req.body).
        const std::string type = toLower(req.get_header_value("Content-Type"));
        const bool declaredJson = type.empty() || startsWith(type, "application/json");
        if (!startsWith(type, "multipart/") && !trim(req.body).empty() &&
            !parseJson(req.body, call.body)) {
            call.body = nullptr;
            if (jsonTooDeep(req.body)) {
                throw HttpError{400,
                                Json{{"message", "JSON body nested deeper than " +
                                                     std::to_string(kMaxJsonDepth) + " levels"}}};
            }
            if (declaredJson) {
                throw HttpError{400, Json{{"message", "Invalid JSON body"}}};
            }
        }
        if (req.method != "POST") {
            throw HttpError{405, Json{{"message", "Method not allowed"}}};
        }
        FunctionReply reply;
        try {
            reply = it->second.handler(call);
        } catch (const FunctionError &e) {
            reply = fail(e.status, e.message);
        }
        sendJson(res, reply.status, reply.body);
    } catch (const HttpError &e) {
        sendError(res, e);
    } catch (const PgError &e) {
        logLine("[functions] database error " + e.sqlstate + ": " + e.message);
        const bool clientFault = startsWith(e.sqlstate, "22") || startsWith(e.sqlstate, "23");
        sendJson(res,
                 clientFault        ? 400
                 : e.connectionLost ? 503
                                    : 500,
                 Json{{"message", clientFault ? e.message : std::string("Function failed")}});
    } catch (const std::exception &e) {
        logLine(std::string("[functions] error: ") + e.what());
        sendJson(res, 500, Json{{"message", "Function failed"}});
    }
}

} // namespace

void registerFunctions(httplib::Server &server, App &app)
{
    const std::string pattern = R"(/functions/v1/([A-Za-z0-9_\-]+))";
    auto handler = [&app](const httplib::Request &req, httplib::Response &res) {
        invoke(app, req, res);
    };
    server.Post(pattern, handler);
    server.Get(pattern, handler);
    server.Put(pattern, handler);
    server.Patch(pattern, handler);
    server.Delete(pattern, handler);
}

} // namespace lv

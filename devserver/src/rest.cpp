#include "rest.h"

#include "crypto.h"
#include "rest_handler.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <regex>
#include <set>

namespace lv::rest {

int statusForSqlState(const std::string &state, bool anonymous)
{
    auto in = [&](std::string_view prefix) { return startsWith(state, prefix); };
    if (state == "23503" || state == "23505") {
        return 409;
    }
    if (state == "42501") {
        return anonymous ? 401 : 403;
    }
    if (state == "P0001") {
        return 400;
    }
    if (in("P0")) {
        return 500;
    }
    if (state == "42883" || state == "42P01") {
        return 404;
    }
    if (state == "25006") {
        return 405;
    }
    if (in("08") || in("53") || state == "57P01") {
        return 503;
    }
    if (in("PT") && state.size() == 5) {
        int status = 0;
        auto r = std::from_chars(state.data() + 2, state.data() + 5, status);
        if (r.ec == std::errc() && status >= 100 && status < 600) {
            return status;
        }
    }
    if (in("40") || in("54") || in("55") || in("57") || in("XX") || state == "42P17" ||
        state == "21000") {
        return 500;
    }
    return 400;
}

HttpError fromPgError(const PgError &e, bool anonymous)
{
    int status = statusForSqlState(e.sqlstate, anonymous);
    if (e.sqlstate == "21000" && e.message.find("requires a WHERE clause") != std::string::npos) {
        status = 400;
    }
    HttpError err =
        pgrstError(status, e.sqlstate, e.message, e.detail.empty() ? Json(nullptr) : Json(e.detail),
                   e.hint.empty() ? Json(nullptr) : Json(e.hint));
    if (status == 401) {
        err.headers.push_back({"WWW-Authenticate", "Bearer"});
    }
    return err;
}

// ---- Who is calling -------------------------------------------------------------------------

Caller restCaller(App &app, const httplib::Request &req)
{
    requireApiKey(app, req);
    std::string token = bearerToken(req);
    if (token.empty()) {
        token = req.get_header_value("apikey");
        if (token.empty()) {
            token = req.get_param_value("apikey");
        }
    }
    const JwtCheck check =
        verifyJwt(token, app.config.jwtSecret, app.settings.get().jwt_leeway_seconds);
    auto unauthorized = [](const std::string &message) {
        HttpError e = pgrstError(401, "PGRST301", message);
        e.headers.push_back({"WWW-Authenticate", "Bearer error=\"invalid_token\", "
                                                 "error_description=\"" +
                                                     message + "\""});
        return e;
    };
    switch (check.status) {
    case JwtStatus::Valid:
        break;
    case JwtStatus::Expired:
        throw unauthorized("JWT expired");
    case JwtStatus::NotYetValid:
        throw unauthorized("JWT not yet valid");
    case JwtStatus::BadSignature:
        throw unauthorized("JWSError JWSInvalidSignature");
    case JwtStatus::BadAlgorithm:
        throw unauthorized("Wrong or unsupported encoding algorithm");
    case JwtStatus::Malformed: {
        const auto parts = std::count(token.begin(), token.end(), '.') + 1;
        throw unauthorized(parts == 3 ? std::string("JWSError (JSONDecodeError \"invalid JSON\")")
                                      : "JWSError (CompactDecodeError Invalid number of parts: "
                                        "Expected 3 parts; got " +
                                            std::to_string(parts) + ")");
    }
    }
    Caller caller;
    caller.claims = check.claims;
    const std::string role = stringField(check.claims, "role");
    caller.role = role.empty() ? "anon" : role;
    if (caller.role != "anon" && caller.role != "authenticated" && caller.role != "service_role") {
        throw pgrstError(401, "22023", "role \"" + caller.role + "\" does not exist");
    }
    caller.claims["role"] = caller.role;
    caller.userId = stringField(check.claims, "sub");
    return caller;
}

// ---- Request options ------------------------------------------------------------------------

Prefer parsePrefer(const httplib::Request &req)
{
    Prefer p;
    const size_t n = req.get_header_value_count("Prefer");
    for (size_t i = 0; i < n; ++i) {
        for (const auto &raw : split(req.get_header_value("Prefer", i), ',')) {
            const std::string pref = trim(raw);
            if (pref == "return=representation" || pref == "return=minimal" ||
                pref == "return=headers-only") {
                p.ret = pref.substr(7);
                p.applied.push_back(pref);
            } else if (pref == "count=exact" || pref == "count=planned" ||
                       pref == "count=estimated") {
                p.count = true;
                p.applied.push_back(pref);
            } else if (pref == "resolution=merge-duplicates" ||
                       pref == "resolution=ignore-duplicates") {
                p.resolution = pref.substr(11);
                p.applied.push_back(pref);
            } else if (pref == "tx=rollback") {
                p.rollback = true;
                p.applied.push_back(pref);
            } else if (pref == "tx=commit") {
                p.applied.push_back(pref);
            }
        }
    }
    return p;
}

bool wantsSingular(const httplib::Request &req)
{
    const std::string accept = req.get_header_value("Accept");
    if (accept.empty()) {
        return false;
    }
    bool acceptable = false;
    for (const auto &raw : split(accept, ',')) {
        const std::string type = toLower(trim(split(raw, ';')[0]));
        if (type == "application/vnd.pgrst.object+json" || type == "application/vnd.pgrst.object") {
            return true;
        }
        if (type == "*/*" || type == "application/*" || type == "application/json" ||
            type == "application/vnd.pgrst.plan+json" || type.empty()) {
            acceptable = true;
        }
    }
    if (!acceptable) {
        throw pgrstError(406, "PGRST107", "None of these media types are available: " + accept);
    }
    return false;
}

void checkProfile(const httplib::Request &req)
{
    for (const char *header : {"Accept-Profile", "Content-Profile"}) {
        const std::string schema = req.get_header_value(header);
        if (!schema.empty() && schema != "public") {
            throw pgrstError(406, "PGRST106", "The schema must be one of the following: public");
        }
    }
}

bool isReserved(const std::string &key)
{
    return key == "select" || key == "columns" || key == "on_conflict" || key == "apikey";
}

// ---- Running ----------------------------------------------------------------------------------

void beginRequest(Tx &tx, const Caller &caller, const httplib::Request &req)
{
    Json headers = Json::object();
    for (const auto &[name, value] : req.headers) {
        const std::string lower = toLower(name);
        if (lower != "authorization" && lower != "apikey" && lower != "cookie") {
            headers[lower] = value;
        }
    }
    tx.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
            "set_config('request.method', $3, true), set_config('request.path', $4, true), "
            "set_config('request.headers', $5, true), "
            "set_config('search_path', 'public, extensions', true)",
            {caller.role, caller.claims.dump(), req.method, req.path, headers.dump()});
}

QueryResult runQuery(Tx &tx, const std::string &sql, const Params &params)
{
    auto r = tx.exec(sql, params);
    QueryResult q;
    q.body = r.get(0, 0);
    q.rows = std::stoll(r.get(0, 1));
    if (!r.isNull(0, 2)) {
        q.total = std::stoll(r.get(0, 2));
    }
    return q;
}

void sendRows(httplib::Response &res, int status, const QueryResult &q, bool singular,
              bool withBody)
{
    if (singular) {
        if (q.rows != 1) {
            throw pgrstError(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                             "The result contains " + std::to_string(q.rows) + " rows");
        }
        Json rows = Json::parse(q.body);
        res.status = status;
        if (withBody) {
            res.set_content(rows[0].dump(), "application/vnd.pgrst.object+json; charset=utf-8");
        }
        return;
    }
    res.status = status;
    if (withBody) {
        // Re-serialised for compact output; the database prints `"key" : value`.
        res.set_content(Json::parse(q.body).dump(), "application/json; charset=utf-8");
    }
}

std::string contentRange(int64_t offset, int64_t rows, std::optional<int64_t> total)
{
    const std::string totalText = total ? std::to_string(*total) : "*";
    if (rows == 0) {
        return "*/" + totalText;
    }
    return std::to_string(offset) + "-" + std::to_string(offset + rows - 1) + "/" + totalText;
}

Json parseBodyJson(const httplib::Request &req)
{
    Json body;
    if (!parseJson(req.body, body)) {
        if (jsonTooDeep(req.body)) {
            throw pgrstError(400, "PGRST102", "Empty or invalid json",
                             "JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                                 " levels");
        }
        throw pgrstError(400, "PGRST102", "Empty or invalid json");
    }
    return body;
}

void RestHandler::run()
{
    caller_ = restCaller(app_, req_);
    checkProfile(req_);
    if (req_.body.size() > static_cast<size_t>(app_.settings.get().max_body_bytes)) {
        throw HttpError{413, Json{{"message", "Payload too large"}}};
    }
    const std::string target = req_.matches[1];
    if (startsWith(target, "rpc/")) {
        rpc(target.substr(4));
        return;
    }
    const Relation *rel = catalog_->relation(target);
    if (!rel) {
        throw pgrstError(404, "PGRST205",
                         "Could not find the table 'public." + target + "' in the schema cache");
    }
    if (req_.method == "GET" || req_.method == "HEAD") {
        read(*rel);
    } else if (req_.method == "POST") {
        insert(*rel);
    } else if (req_.method == "PATCH") {
        update(*rel);
    } else if (req_.method == "DELETE") {
        remove(*rel);
    } else {
        throw pgrstError(405, "PGRST117", "Unsupported HTTP method: " + req_.method);
    }
}

void RestHandler::planNode(Node &node, const std::set<std::string> &skip)
{
    const std::string select = req_.get_param_value("select");
    std::vector<SelectItem> items;
    if (trim(select).empty()) {
        SelectItem all;
        all.star = true;
        items.push_back(all);
    } else {
        items = SelectParser(select).parse();
    }
    plan_.resolveSelect(node, items);
    for (const auto &[key, value] : req_.params) {
        if (isReserved(key) || skip.count(key) || value.empty()) {
            continue;
        }
        plan_.applyParam(node, key, value);
    }
}

void RestHandler::applyRange(Node &node)
{
    if (req_.method != "GET" && req_.method != "HEAD") {
        return;
    }
    // Arrives renamed (see range_header.h). Read by hand: std::regex recurses per character.
    std::string header = trim(req_.get_header_value("Items"));
    if (startsWith(header, "items=")) {
        header.erase(0, 6);
    }
    const size_t dash = header.find('-');
    const auto digitsOnly = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string::npos || dash == 0 ||
        !digitsOnly(std::string_view(header).substr(0, dash)) ||
        !digitsOnly(std::string_view(header).substr(dash + 1))) {
        return;
    }
    const std::string first = header.substr(0, dash);
    const std::string last = header.substr(dash + 1);
    // Digits of any length pass; numbers past the 64-bit range cannot name a row.
    auto number = [&](const std::string &digits) {
        int64_t n = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
            throw pgrstError(416, "PGRST103", "Requested range not satisfiable",
                             "The range " + header + " is out of bounds");
        }
        return n;
    };
    const int64_t from = number(first);
    std::optional<int64_t> to;
    if (!last.empty()) {
        to = number(last);
        if (*to < from) {
            throw pgrstError(416, "PGRST103", "Requested range not satisfiable",
                             "An offset of " + std::to_string(from) +
                                 " was requested, but the end of the range is before it");
        }
    }
    const int64_t qOffset = node.offset.value_or(0);
    const int64_t start = std::max(from, qOffset);
    std::optional<int64_t> end = to;
    if (node.limit) {
        const int64_t qEnd = *node.limit > std::numeric_limits<int64_t>::max() - qOffset
                                 ? std::numeric_limits<int64_t>::max()
                                 : qOffset + *node.limit - 1;
        end = end ? std::min(*end, qEnd) : qEnd;
    }
    node.offset = start;
    if (!end) {
        node.limit.reset();
    } else if (*end < start) {
        node.limit = 0;
    } else {
        const int64_t span = *end - start;
        node.limit = span == std::numeric_limits<int64_t>::max() ? span : span + 1;
    }
}

void RestHandler::read(const Relation &rel)
{
    auto node = buildNode(rel, "public." + quoteIdent(rel.name));
    readNode(*node, false);
}

void RestHandler::readNode(Node &node, bool procedureSingle)
{
    applyRange(node);
    const Prefer prefer = parsePrefer(req_);
    const bool singular = wantsSingular(req_) || procedureSingle;
    const std::string where = plan_.whereClause(node);
    const std::string rows = "SELECT " + plan_.rowExpr(node) + " AS j FROM " + node.source + " " +
                             node.alias + where + plan_.orderLimit(node);
    const std::string total =
        prefer.count ? "(SELECT count(*) FROM " + node.source + " " + node.alias + where + ")"
                     : "NULL::bigint";
    const std::string sql = "SELECT coalesce(json_agg(_s.j), '[]')::text, count(*), " + total +
                            " FROM (" + rows + ") _s";
    Tx tx(app_.api, true);
    beginRequest(tx, caller_, req_);
    const QueryResult q = runQuery(tx, sql, plan_.params);
    tx.commit();

    const int64_t offset = node.offset.value_or(0);
    int status = 200;
    if (q.total) {
        if (offset > *q.total && !(offset == 0 && *q.total == 0)) {
            throw pgrstError(416, "PGRST103", "Requested range not satisfiable",
                             "An offset of " + std::to_string(offset) +
                                 " was requested, but there are only " + std::to_string(*q.total) +
                                 " rows.");
        }
        if (q.rows < *q.total) {
            status = 206;
        }
    }
    res_.set_header("Content-Range", contentRange(offset, q.rows, q.total));
    setApplied(prefer);
    if (procedureSingle && !wantsSingular(req_)) {
        // A procedure returning one composite answers the object itself.
        Json rowsJson = Json::parse(q.body);
        res_.status = 200;
        res_.set_content(rowsJson.empty() ? "null" : rowsJson[0].dump(),
                         "application/json; charset=utf-8");
        return;
    }
    sendRows(res_, status, q, singular, req_.method != "HEAD");
}

void RestHandler::setApplied(const Prefer &prefer)
{
    if (!prefer.applied.empty()) {
        res_.set_header("Preference-Applied", Plan::joinList(prefer.applied, ", "));
    }
}

void RestHandler::endTransaction(Tx &tx, const Prefer &prefer)
{
    if (prefer.rollback) {
        tx.rollback();
    } else {
        tx.commit();
    }
    setApplied(prefer);
}

void RestHandler::write(Node &node, const std::string &cte, int okStatus, int emptyStatus)
{
    const Prefer prefer = parsePrefer(req_);
    const bool singular = wantsSingular(req_);
    node.source = "pgrst_affected";
    const std::string sql = "WITH pgrst_affected AS (" + cte +
                            ") SELECT coalesce(json_agg(_s.j), "
                            "'[]')::text, count(*), NULL::bigint FROM (SELECT " +
                            plan_.rowExpr(node) + " AS j FROM pgrst_affected " + node.alias +
                            plan_.orderLimit(node) + ") _s";
    Tx tx(app_.api);
    beginRequest(tx, caller_, req_);
    const QueryResult q = runQuery(tx, sql, plan_.params);
    if (singular && q.rows != 1) {
        tx.rollback(); // the write is undone when the single-row promise fails
        sendRows(res_, 200, q, true, true);
        return;
    }
    endTransaction(tx, prefer);
    res_.set_header("Content-Range",
                    req_.method == "POST" ? std::string("*/*") : contentRange(0, q.rows, {}));
    if (prefer.ret == "representation") {
        sendRows(res_, okStatus, q, singular, true);
    } else {
        res_.status = emptyStatus;
    }
}

void RestHandler::requireFilters(const Node &node, const char *verb)
{
    if (node.conds.empty()) {
        throw pgrstError(400, "21000", std::string(verb) + " requires a WHERE clause", nullptr,
                         "Add a filter, e.g. ?id=eq.<value>");
    }
}

void RestHandler::checkValueTypes(const Relation &rel, const Json &row)
{
    for (const auto &[key, value] : row.items()) {
        const Column *c = rel.find(key);
        if (!c || !(value.is_object() || value.is_array())) {
            continue;
        }
        const bool fits = c->type == "json" || c->type == "jsonb" ||
                          (c->type.size() > 2 && c->type.ends_with("[]") && value.is_array());
        if (!fits) {
            throw pgrstError(400, "22P02",
                             "invalid input syntax for type " + c->type + ": " + value.dump(),
                             "Column \"" + key + "\" does not take a JSON " +
                                 (value.is_object() ? "object" : "array"));
        }
    }
}

std::vector<std::string> RestHandler::checkedColumns(const Relation &rel,
                                                     const std::vector<std::string> &names)
{
    std::vector<std::string> out;
    for (const auto &n : names) {
        if (!rel.find(n)) {
            throw pgrstError(400, "PGRST204",
                             "Could not find the '" + n + "' column of '" + rel.name +
                                 "' in the schema cache");
        }
        out.push_back(quoteIdent(n));
    }
    return out;
}

void RestHandler::update(const Relation &rel)
{
    const Json body = parseBodyJson(req_);
    if (!body.is_object()) {
        throw pgrstError(400, "PGRST102", "Empty or invalid json",
                         "A PATCH body must be a JSON object");
    }
    auto node = plan_.tableNode(rel, "public." + quoteIdent(rel.name));
    planNode(*node, {});
    requireFilters(*node, "UPDATE");
    std::vector<std::string> keys;
    for (const auto &[key, value] : body.items()) {
        keys.push_back(key);
    }
    const auto cols = checkedColumns(rel, keys);
    checkValueTypes(rel, body);
    if (cols.empty()) {
        // Nothing to change: answer like an update that matched no rows.
        res_.set_header("Content-Range", "*/*");
        if (parsePrefer(req_).ret == "representation") {
            sendJson(res_, 200, Json::array());
        } else {
            res_.status = 204;
        }
        return;
    }
    std::vector<std::string> sets;
    for (const auto &c : cols) {
        sets.push_back(c + " = _body." + c);
    }
    const std::string bodyParam = plan_.param(body.dump());
    const std::string cte = "UPDATE public." + quoteIdent(rel.name) + " " + node->alias + " SET " +
                            Plan::joinList(sets, ", ") +
                            " FROM (SELECT * FROM json_populate_record(NULL::public." +
                            quoteIdent(rel.name) + ", " + bodyParam + "::json)) _body" +
                            plan_.whereClause(*node) + " RETURNING " + node->alias + ".*";
    node->conds.clear();
    stripForReturn(*node);
    write(*node, cte, 200, 204);
}

void RestHandler::remove(const Relation &rel)
{
    auto node = plan_.tableNode(rel, "public." + quoteIdent(rel.name));
    planNode(*node, {});
    requireFilters(*node, "DELETE");
    const std::string cte = "DELETE FROM public." + quoteIdent(rel.name) + " " + node->alias +
                            plan_.whereClause(*node) + " RETURNING " + node->alias + ".*";
    stripForReturn(*node);
    write(*node, cte, 200, 204);
}

void RestHandler::insert(const Relation &rel)
{
    Json body = parseBodyJson(req_);
    if (body.is_object()) {
        body = Json::array({body});
    }
    if (!body.is_array()) {
        throw pgrstError(400, "PGRST102", "Empty or invalid json",
                         "Expected a JSON object or an array of objects");
    }
    std::vector<std::string> keys;
    if (req_.has_param("columns")) {
        for (const auto &c : split(req_.get_param_value("columns"), ',')) {
            std::string name = trim(c);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                name = name.substr(1, name.size() - 2);
            }
            keys.push_back(name);
        }
    }
    std::set<std::string> seen(keys.begin(), keys.end());
    for (const auto &row : body) {
        if (!row.is_object()) {
            throw pgrstError(400, "PGRST102", "Empty or invalid json",
                             "All elements of the array must be objects");
        }
        if (!req_.has_param("columns")) {
            for (const auto &[key, value] : row.items()) {
                if (seen.insert(key).second) {
                    keys.push_back(key);
                }
            }
        }
    }
    const auto cols = checkedColumns(rel, keys);
    for (const auto &row : body) {
        checkValueTypes(rel, row);
    }
    auto node = plan_.tableNode(rel, "public." + quoteIdent(rel.name));
    // Only select/order/limit apply to the inserted rows; filters make no sense here.
    planNode(*node, {});
    if (!node->conds.empty()) {
        throw pgrstError(400, "PGRST100", "\"failed to parse filter\"",
                         "Filters are not allowed on inserts");
    }
    const Prefer prefer = parsePrefer(req_);
    std::string conflict;
    if (!prefer.resolution.empty()) {
        std::vector<std::string> target;
        if (req_.has_param("on_conflict")) {
            std::vector<std::string> names;
            for (const auto &c : split(req_.get_param_value("on_conflict"), ',')) {
                names.push_back(trim(c));
            }
            target = checkedColumns(rel, names);
        } else if (!rel.uniqueKeys.empty()) {
            for (const auto &c : rel.uniqueKeys[0]) {
                target.push_back(quoteIdent(c));
            }
        }
        if (target.empty()) {
            throw pgrstError(400, "PGRST100", "\"failed to parse on_conflict\"",
                             "An upsert needs on_conflict or a primary key");
        }
        conflict = " ON CONFLICT (" + Plan::joinList(target, ", ") + ")";
        std::vector<std::string> sets;
        for (const auto &c : cols) {
            sets.push_back(c + " = EXCLUDED." + c);
        }
        conflict += prefer.resolution == "merge-duplicates" && !sets.empty()
                        ? " DO UPDATE SET " + Plan::joinList(sets, ", ")
                        : std::string(" DO NOTHING");
    }
    std::string cte;
    if (cols.empty()) {
        // An object without keys inserts one row of defaults.
        cte = "INSERT INTO public." + quoteIdent(rel.name) + " AS " + node->alias +
              " DEFAULT VALUES" + conflict + " RETURNING " + node->alias + ".*";
        if (body.size() != 1) {
            throw pgrstError(400, "PGRST102", "Empty or invalid json",
                             "Objects without keys can only be inserted one at a time");
        }
    } else {
        const std::string bodyParam = plan_.param(body.dump());
        cte = "INSERT INTO public." + quoteIdent(rel.name) + " AS " + node->alias + " (" +
              Plan::joinList(cols, ", ") + ") SELECT " + Plan::joinList(cols, ", ") +
              " FROM json_populate_recordset(NULL::public." + quoteIdent(rel.name) + ", " +
              bodyParam + "::json)" + conflict + " RETURNING " + node->alias + ".*";
    }
    stripForReturn(*node);
    write(*node, cte, 201, 201);
}

void RestHandler::stripForReturn(Node &node)
{
    node.conds.clear();
    node.limit.reset();
    node.offset.reset();
}

void handle(App &app, const httplib::Request &req, httplib::Response &res)
{
    const auto gate = app.shareDatabase();
    RestHandler handler(app, req, res);
    try {
        handler.run();
    } catch (const HttpError &e) {
        res.headers.erase("Content-Range");
        sendError(res, e);
    } catch (const PgError &e) {
        const HttpError error = fromPgError(e, handler.anonymous());
        if (error.status >= 500) {
            logLine("[rest] " + req.method + " " + req.path + ": " + e.sqlstate + " " + e.message);
        }
        res.headers.erase("Content-Range");
        sendError(res, error);
    } catch (const std::exception &e) {
        logLine(std::string("[rest] error: ") + e.what());
        sendError(res, pgrstError(500, "PGRST000", "Internal error of the local service"));
    }
}

} // namespace lv::rest

namespace lv {

void registerRest(httplib::Server &server, App &app)
{
    const std::string pattern = R"(/rest/v1/((?:rpc/)?[^/]+))";
    auto handler = [&app](const httplib::Request &req, httplib::Response &res) {
        rest::handle(app, req, res);
    };
    server.Get(pattern, handler);
    server.Post(pattern, handler);
    server.Patch(pattern, handler);
    server.Delete(pattern, handler);
    server.Put(pattern, handler);
}

} // namespace lv

// Remote procedures under /rest/v1/rpc: named arguments in, results shaped like PostgREST's.
#include "rest_handler.h"

namespace lv::rest {

void RestHandler::rpc(const std::string &name)
{
    if (req_.method != "POST" && req_.method != "GET" && req_.method != "HEAD") {
        throw pgrstError(405, "PGRST101", "Only GET and POST are allowed on remote procedures");
    }
    // Invite codes are eight digits: the attempts of one user are limited (far above what a
    // person typing codes makes), answered as the hosted gateway's rate limit.
    if (name == "join_group" && !caller_.userId.empty()) {
        const RuntimeSettings s = app_.settings.get();
        if (const int64_t wait = app_.joinAttempts.attempt(
                caller_.userId, s.join_group_max_attempts, s.join_group_window_seconds)) {
            throw HttpError{429,
                            Json{{"message", "API rate limit exceeded"}},
                            {{"Retry-After", std::to_string(wait)}}};
        }
    }
    Json args = Json::object();
    std::set<std::string> argKeys;
    if (req_.method == "POST") {
        if (trim(req_.body).empty()) {
            args = Json::object();
        } else {
            args = parseBodyJson(req_);
            if (!args.is_object()) {
                throw pgrstError(400, "PGRST102", "Empty or invalid json",
                                 "Arguments must be a JSON object of named arguments");
            }
        }
    }
    auto range = catalog_->procedures.equal_range(name);
    const Procedure *proc = nullptr;
    std::vector<std::string> given;
    for (auto it = range.first; it != range.second && !proc; ++it) {
        const Procedure &candidate = it->second;
        std::set<std::string> names;
        for (const auto &a : candidate.args) {
            names.insert(a.name);
        }
        std::vector<std::string> keys;
        if (req_.method == "POST") {
            for (const auto &[key, value] : args.items()) {
                keys.push_back(key);
            }
        } else {
            for (const auto &[key, value] : req_.params) {
                if (names.count(key)) {
                    keys.push_back(key);
                }
            }
        }
        bool fits = true;
        for (const auto &k : keys) {
            fits = fits && names.count(k);
        }
        const size_t required = candidate.args.size() - static_cast<size_t>(candidate.defaults);
        for (size_t i = 0; i < required; ++i) {
            fits =
                fits && std::find(keys.begin(), keys.end(), candidate.args[i].name) != keys.end();
        }
        if (fits) {
            proc = &candidate;
            given = keys;
        }
    }
    if (!proc) {
        std::vector<std::string> keys;
        for (const auto &[key, value] : args.items()) {
            keys.push_back(key);
        }
        throw pgrstError(404, "PGRST202",
                         "Could not find the function public." + name +
                             (keys.empty() ? std::string(" without parameters")
                                           : "(" + Plan::joinList(keys, ", ") + ")") +
                             " in the schema cache",
                         "Searched for the function public." + name +
                             " with the given named arguments, but no matches were found "
                             "in the schema cache.");
    }
    if (req_.method != "POST") {
        for (const auto &k : given) {
            args[k] = req_.get_param_value(k.c_str());
        }
        argKeys.insert(given.begin(), given.end());
    }

    std::vector<std::string> defs;
    std::vector<std::string> named;
    for (const auto &a : proc->args) {
        if (std::find(given.begin(), given.end(), a.name) == given.end()) {
            continue;
        }
        defs.push_back(quoteIdent(a.name) + " " + a.type);
        named.push_back(quoteIdent(a.name) + " := _a." + quoteIdent(a.name));
    }
    const std::string fromArgs = defs.empty()
                                     ? std::string("(SELECT 1) _a")
                                     : "json_to_record(" + plan_.param(args.dump()) +
                                           "::json) AS _a(" + Plan::joinList(defs, ", ") + ")";
    const std::string call =
        "public." + quoteIdent(proc->name) + "(" + Plan::joinList(named, ", ") + ")";
    const bool readOnly = req_.method != "POST";

    if (proc->returnsRows) {
        Relation shape;
        shape.name = proc->name;
        shape.columns = proc->resultColumns;
        auto node =
            plan_.tableNode(shape, "(SELECT _r.* FROM " + fromArgs + ", LATERAL " + call + " _r)");
        node->table = proc->resultTable;
        planNode(*node, argKeys);
        if (readOnly) {
            readNode(*node, !proc->returnsSet);
        } else {
            runProcedureRows(*node, !proc->returnsSet);
        }
        return;
    }
    std::string sql;
    if (proc->returnsVoid) {
        sql = "SELECT " + call + " FROM " + fromArgs;
    } else if (proc->returnsSet) {
        sql = "SELECT coalesce(json_agg(_r.v), '[]')::text FROM " + fromArgs + ", LATERAL " + call +
              " AS _r(v)";
    } else {
        sql = "SELECT coalesce(to_json(" + call + ")::text, 'null') FROM " + fromArgs;
    }
    Tx tx(app_.api, readOnly);
    beginRequest(tx, caller_, req_);
    auto r = tx.exec(sql, plan_.params);
    const Prefer prefer = parsePrefer(req_);
    endTransaction(tx, prefer);
    if (proc->returnsVoid) {
        res_.status = 204;
        return;
    }
    res_.status = 200;
    if (req_.method != "HEAD") {
        res_.set_content(r.get(0, 0), "application/json; charset=utf-8");
    }
}

void RestHandler::runProcedureRows(Node &node, bool single)
{
    const Prefer prefer = parsePrefer(req_);
    const bool singular = wantsSingular(req_);
    const std::string sql = "SELECT coalesce(json_agg(_s.j), '[]')::text, count(*), NULL::bigint "
                            "FROM (SELECT " +
                            plan_.rowExpr(node) + " AS j FROM " + node.source + " " + node.alias +
                            plan_.whereClause(node) + plan_.orderLimit(node) + ") _s";
    Tx tx(app_.api);
    beginRequest(tx, caller_, req_);
    const QueryResult q = runQuery(tx, sql, plan_.params);
    if (singular && q.rows != 1) {
        tx.rollback();
        sendRows(res_, 200, q, true, true);
        return;
    }
    endTransaction(tx, prefer);
    if (single && !singular) {
        Json rows = Json::parse(q.body);
        sendJson(res_, 200, rows.empty() ? Json(nullptr) : rows[0]);
        return;
    }
    res_.set_header("Content-Range", contentRange(0, q.rows, {}));
    sendRows(res_, 200, q, singular, true);
}

} // namespace lv::rest

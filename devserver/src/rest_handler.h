// The REST request handler shared by the table and procedure halves of /rest/v1.
#pragma once

#include "rest_plan.h"

#include <set>

namespace lv::rest {

struct Prefer
{
    std::string ret = "minimal";
    bool count = false;
    std::string resolution;
    bool rollback = false;
    std::vector<std::string> applied;
};

struct QueryResult
{
    std::string body; // JSON array text
    int64_t rows = 0; // rows in the body
    std::optional<int64_t> total;
};

Caller restCaller(App &app, const httplib::Request &req);
Prefer parsePrefer(const httplib::Request &req);
// Whether the client asked for one bare object instead of an array.
bool wantsSingular(const httplib::Request &req);
void beginRequest(Tx &tx, const Caller &caller, const httplib::Request &req);
QueryResult runQuery(Tx &tx, const std::string &sql, const Params &params);
void sendRows(httplib::Response &res, int status, const QueryResult &q, bool singular,
              bool withBody);
std::string contentRange(int64_t offset, int64_t rows, std::optional<int64_t> total);
Json parseBodyJson(const httplib::Request &req);

class RestHandler
{
public:
    RestHandler(App &app, const httplib::Request &req, httplib::Response &res)
        : app_(app)
        , req_(req)
        , res_(res)
        , catalog_(app.catalog())
        , plan_(*catalog_)
    {}

    void run();

    bool anonymous() const { return caller_.role == "anon"; }

private:
    App &app_;
    const httplib::Request &req_;
    httplib::Response &res_;
    std::shared_ptr<const Catalog> catalog_;
    Plan plan_;
    Caller caller_;

    std::unique_ptr<Node> buildNode(const Relation &rel, const std::string &source,
                                    const std::set<std::string> &skip = {})
    {
        auto node = plan_.tableNode(rel, source);
        planNode(*node, skip);
        return node;
    }

    void planNode(Node &node, const std::set<std::string> &skip);

    // Range header and limit/offset intersected, as the real service does.
    void applyRange(Node &node);

    void read(const Relation &rel);

    void readNode(Node &node, bool procedureSingle);

    void setApplied(const Prefer &prefer);

    // Commits, or rolls back under "tx=rollback", and reports the preferences applied.
    void endTransaction(Tx &tx, const Prefer &prefer);

    // Runs a data-changing statement whose RETURNING rows are exposed as pgrst_affected.
    void write(Node &node, const std::string &cte, int okStatus, int emptyStatus);

    void requireFilters(const Node &node, const char *verb);

    // JSON objects and arrays only fit json and array columns; elsewhere they are wrong types.
    static void checkValueTypes(const Relation &rel, const Json &row);

    std::vector<std::string> checkedColumns(const Relation &rel,
                                            const std::vector<std::string> &names);

    void update(const Relation &rel);

    void remove(const Relation &rel);

    void insert(const Relation &rel);

    // Filters were consumed by the statement; the RETURNING rows are shown as they are.
    static void stripForReturn(Node &node);

    // Procedures (rest_rpc.cpp).
    void rpc(const std::string &name);

    // A POSTed procedure returning rows: run in a read-write transaction, then shape the rows.
    void runProcedureRows(Node &node, bool single);
};

void handle(App &app, const httplib::Request &req, httplib::Response &res);

} // namespace lv::rest

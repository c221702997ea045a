#include "db.h"

namespace lv {

namespace {

std::string field(const PGresult *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    return v ? v : "";
}

} // namespace

PgConn::PgConn(const std::string &conninfo)
    : conn_(PQconnectdb(conninfo.c_str()))
{
    if (PQstatus(conn_) != CONNECTION_OK) {
        PgError e;
        e.sqlstate = "08001";
        e.message = PQerrorMessage(conn_);
        e.connectionLost = true;
        PQfinish(conn_);
        conn_ = nullptr;
        throw e;
    }
}

PgConn::~PgConn()
{
    if (conn_) {
        PQfinish(conn_);
    }
}

PgResult PgConn::exec(const std::string &sql, const Params &params)
{
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params) {
        // libpq takes C strings: a NUL would silently cut the value short.
        if (p && p->find('\0') != std::string::npos) {
            PgError e;
            e.sqlstate = "22021";
            e.message = "invalid byte sequence for encoding \"UTF8\": 0x00";
            throw e;
        }
        values.push_back(p ? p->c_str() : nullptr);
    }
    PGresult *r = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    PgResult result(r);
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    PgError e;
    e.sqlstate = field(r, PG_DIAG_SQLSTATE);
    e.message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    e.detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    e.hint = field(r, PG_DIAG_MESSAGE_HINT);
    if (e.message.empty()) {
        e.message = PQerrorMessage(conn_);
    }
    e.connectionLost = PQstatus(conn_) != CONNECTION_OK;
    if (e.sqlstate.empty()) {
        e.sqlstate = e.connectionLost ? "08006" : "XX000";
    }
    throw e;
}

Pool::Lease::~Lease()
{
    if (conn_ && conn_->healthy()) {
        std::lock_guard lock(pool_.mutex_);
        // Bursts may open many connections; only a few stay, so that two pools and psql
        // sessions fit the cluster's connection limit.
        if (pool_.idle_.size() < kMaxIdle) {
            pool_.idle_.push_back(std::move(conn_));
        }
    }
}

std::unique_ptr<PgConn> Pool::take()
{
    {
        std::lock_guard lock(mutex_);
        while (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            if (conn->healthy()) {
                return conn;
            }
        }
    }
    return std::make_unique<PgConn>(conninfo_);
}

void Pool::clear()
{
    std::lock_guard lock(mutex_);
    idle_.clear();
}

Tx::Tx(Pool &pool, bool readOnly)
{
    for (int attempt = 0;; ++attempt) {
        lease_.emplace(pool, pool.take());
        try {
            (*lease_)->exec(readOnly ? "BEGIN READ ONLY" : "BEGIN");
            return;
        } catch (const PgError &e) {
            // Pooled connections die with a database restart; one retry on a fresh connection.
            if (!e.connectionLost || attempt > 0) {
                throw;
            }
            lease_->discard();
            lease_.reset();
            pool.clear();
        }
    }
}

Tx::~Tx()
{
    if (open_) {
        try {
            rollback();
        } catch (...) {
            lease_->discard();
        }
    }
}

PgResult Tx::exec(const std::string &sql, const Params &params)
{
    try {
        return (*lease_)->exec(sql, params);
    } catch (const PgError &e) {
        if (e.connectionLost) {
            open_ = false;
            lease_->discard();
        }
        throw;
    }
}

void Tx::commit()
{
    open_ = false;
    (*lease_)->exec("COMMIT");
}

void Tx::rollback()
{
    open_ = false;
    (*lease_)->exec("ROLLBACK");
}

} // namespace lv

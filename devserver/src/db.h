// libpq access: pooled connections, parameterised statements, transactions.
#pragma once

#include "common.h"

#include <libpq-fe.h>

#include <memory>
#include <mutex>
#include <optional>

namespace lv {

using Params = std::vector<std::optional<std::string>>;

struct PgError : std::exception
{
    std::string sqlstate;
    std::string message;
    std::string detail;
    std::string hint;
    bool connectionLost = false;
    const char *what() const noexcept override { return message.c_str(); }
};

class PgResult
{
public:
    explicit PgResult(PGresult *r)
        : result_(r, &PQclear)
    {}
    int rows() const { return PQntuples(result_.get()); }
    bool isNull(int row, int col) const { return PQgetisnull(result_.get(), row, col); }
    std::string get(int row, int col) const
    {
        return std::string(PQgetvalue(result_.get(), row, col),
                           static_cast<size_t>(PQgetlength(result_.get(), row, col)));
    }
    std::optional<std::string> opt(int row, int col) const
    {
        if (isNull(row, col)) {
            return std::nullopt;
        }
        return get(row, col);
    }

private:
    std::shared_ptr<PGresult> result_;
};

class PgConn
{
public:
    explicit PgConn(const std::string &conninfo);
    ~PgConn();
    PgConn(const PgConn &) = delete;
    PgConn &operator=(const PgConn &) = delete;

    PgResult exec(const std::string &sql, const Params &params = {});
    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

private:
    PGconn *conn_;
};

class Pool
{
public:
    explicit Pool(std::string conninfo)
        : conninfo_(std::move(conninfo))
    {}

    class Lease
    {
    public:
        Lease(Pool &pool, std::unique_ptr<PgConn> conn)
            : pool_(pool)
            , conn_(std::move(conn))
        {}
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        PgConn &operator*() { return *conn_; }
        PgConn *operator->() { return conn_.get(); }
        void discard() { conn_.reset(); }

    private:
        Pool &pool_;
        std::unique_ptr<PgConn> conn_;
    };

    std::unique_ptr<PgConn> take();
    Lease acquire() { return Lease(*this, take()); }
    void clear();

private:
    static constexpr size_t kMaxIdle = 16;
    std::string conninfo_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PgConn>> idle_;
};

// One transaction; rolled back unless committed.
class Tx
{
public:
    explicit Tx(Pool &pool, bool readOnly = false);
    ~Tx();
    Tx(const Tx &) = delete;
    Tx &operator=(const Tx &) = delete;

    PgResult exec(const std::string &sql, const Params &params = {});
    void commit();
    void rollback();

private:
    std::optional<Pool::Lease> lease_;
    bool open_ = true;
};

} // namespace lv

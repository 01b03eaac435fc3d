#pragma once
// The two back ends of the server's database, for tests that run the same cases on both: a
// SQLite file in the test's folder, or a database of its own on a private PostgreSQL server
// that this test program starts once (see support/PgCluster.h) and removes when it ends.

#include "AppServerTestSupport.h"

#include "support/PgCluster.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace zrv::test {

enum class Backend { SQLite, PostgreSQL };

inline void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::SQLite ? "SQLite" : "PostgreSQL");
}

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// A PostgreSQL server for this test program: ZRV_TEST_PG_URL names one (its database is used
// to create others), else a private cluster started at the first call and stopped when the
// program ends; "" with the reason when neither can be had.
inline std::string PostgresBaseUrl(std::string& why)
{
    if (const char* url = std::getenv("ZRV_TEST_PG_URL"); url && *url)
        return url;
    static std::unique_ptr<PgCluster> cluster;
    static std::string failure;
    static std::once_flag started;
    std::call_once(started, [] {
        if (!PgCluster::Available(failure))
            return;
        try {
            cluster = std::make_unique<PgCluster>();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    if (!cluster) {
        why = failure;
        return {};
    }
    return cluster->Url("postgres");
}

// A new, empty database on the test PostgreSQL server; "" with the reason when there is none.
inline std::string FreshPostgresDatabase(std::string& why)
{
    const std::string base = PostgresBaseUrl(why);
    if (base.empty())
        return {};
    static std::atomic<int> made { 0 };
    const std::string name = "zrvtest_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    PGconn* conn = PQconnectdb(base.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        why = PQerrorMessage(conn);
        PQfinish(conn);
        return {};
    }
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        why = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (!ok)
        return {};
    const size_t slash = base.rfind('/');
    return base.substr(0, slash + 1) + name;
}

// The location of a fresh store for `backend`: a file in `folder`'s test folder, or a new
// PostgreSQL database. A test without a PostgreSQL server is skipped, unless the environment
// says the server must be there (ZRV_REQUIRE_POSTGRES=1), where it fails.
#define ZRV_STORE_LOCATION(backend, database, location)                                            \
    do {                                                                                           \
        if ((backend) == ::zrv::test::Backend::SQLite) {                                           \
            (location) = (database).Path();                                                        \
            break;                                                                                 \
        }                                                                                          \
        std::string why_;                                                                          \
        (location) = ::zrv::test::FreshPostgresDatabase(why_);                                     \
        if ((location).empty()) {                                                                  \
            const char* required_ = std::getenv("ZRV_REQUIRE_POSTGRES");                           \
            if (required_ && std::string(required_) == "1")                                        \
                FAIL() << "PostgreSQL is required: " << why_;                                      \
            GTEST_SKIP() << why_;                                                                  \
        }                                                                                          \
    } while (false)

} // namespace zrv::test

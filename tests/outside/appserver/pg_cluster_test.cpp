// The private PostgreSQL cluster the store tests run on: it starts, holds databases apart from
// each other, takes only plain database names, answers in UTC whatever zone the test runs in,
// and leaves nothing behind, not even when the test holding it is killed.

#include "support/PgCluster.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using zrv::test::PgCluster;

namespace {

// One value from one query, or the server's error text prefixed with "error: ".
std::string Query(const std::string& url, const std::string& sql)
{
    PGconn* conn = PQconnectdb(url.c_str());
    std::string answer;
    if (PQstatus(conn) != CONNECTION_OK) {
        answer = std::string("error: ") + PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            answer = PQgetvalue(result, 0, 0);
        else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            answer = std::string("error: ") + PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(conn);
    return answer;
}

} // namespace

TEST(PgCluster, HoldsDatabasesApartAndLeavesNothingBehind)
{
    ZRV_SKIP_WITHOUT_POSTGRES();
    auto cluster = std::make_unique<PgCluster>();
    const std::string folder = cluster->Folder();
    const int port = cluster->Port();
    ASSERT_TRUE(std::filesystem::is_directory(folder + "/data"));

    const std::string orders = cluster->CreateDatabase("orders");
    const std::string returns = cluster->CreateDatabase("returns_2");
    EXPECT_EQ("postgresql://zrv@127.0.0.1:" + std::to_string(port) + "/orders", orders);
    EXPECT_EQ("", Query(orders, "CREATE TABLE job (id text PRIMARY KEY)"));
    EXPECT_EQ("", Query(orders, "INSERT INTO job VALUES ('J1'), ('J2')"));
    EXPECT_EQ("2", Query(orders, "SELECT count(*) FROM job"));
    EXPECT_NE(Query(returns, "SELECT count(*) FROM job").find("error: "), std::string::npos);
    // The server runs in the pinned zone, not the test program's (Beijing) nor the machine's.
    EXPECT_EQ("UTC", Query(returns, "SHOW TimeZone"));
    EXPECT_EQ("UTF8", Query(returns, "SHOW server_encoding"));
    EXPECT_THROW(cluster->CreateDatabase("orders"), std::runtime_error);
    for (const char* name : { "", "1st", "a b", "x\"; DROP DATABASE orders; --", "käse", "a-b" })
        EXPECT_THROW(cluster->CreateDatabase(name), std::invalid_argument) << name;
    EXPECT_EQ("2", Query(orders, "SELECT count(*) FROM job"));

    cluster.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(Query(orders, "SELECT 1").rfind("error: ", 0), 0u);
}

TEST(PgCluster, AKilledTestLeavesNoServerAndNoFolder)
{
    ZRV_SKIP_WITHOUT_POSTGRES();
    // The test is killed in a process of its own (forked), which tells where its cluster lies.
    int told[2];
    ASSERT_EQ(0, pipe2(told, O_CLOEXEC));
    EXPECT_EXIT(
        {
            PgCluster cluster;
            const std::string where = cluster.Folder() + " " + std::to_string(cluster.Port());
            [[maybe_unused]] const ssize_t n = write(told[1], where.data(), where.size());
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    close(told[1]);
    std::string where;
    char buf[512];
    for (ssize_t n; (n = read(told[0], buf, sizeof buf)) > 0;)
        where.append(buf, static_cast<size_t>(n));
    close(told[0]);
    std::istringstream words(where);
    std::string folder;
    int port = 0;
    words >> folder >> port;
    ASSERT_FALSE(folder.empty());

    // The watcher stops the server, then removes the folder.
    const int events = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    if (inotify_add_watch(events, folder.c_str(), IN_DELETE_SELF) >= 0) {
        pollfd ready { events, POLLIN, 0 };
        EXPECT_EQ(1, poll(&ready, 1, 30000)) << folder << " is still there";
    }
    close(events);
    EXPECT_FALSE(std::filesystem::exists(folder));
    const std::string url = "postgresql://zrv@127.0.0.1:" + std::to_string(port) + "/postgres";
    EXPECT_EQ(Query(url, "SELECT 1").rfind("error: ", 0), 0u);
}

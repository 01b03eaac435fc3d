// Application servers side by side on one store behind HAProxy, configured as
// docs/haproxy.cfg: clients confirming through the proxy are spread over the servers, every job
// they are given is stored exactly once under its client, and every server stops cleanly. Run
// on each kind of store the servers can share.

#include "LoadClients.h"
#include "PasswordHash.h"
#include "ProxyProcess.h"
#include "ReportStore.h"
#include "ServerProcess.h"

#include "support/PgCluster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zrv;
using namespace zrv::test;
using ::testing::IsEmpty;

namespace {

// Skips (or, where scripts/setup should have installed it, fails) without haproxy.
#define SKIP_WITHOUT_HAPROXY()                                                                     \
    do {                                                                                           \
        if (ProxyProcess::Program().empty()) {                                                     \
            if (PgCluster::Required())                                                             \
                FAIL() << "haproxy is not installed (scripts/setup installs it)";                  \
            GTEST_SKIP() << "haproxy is not installed";                                            \
        }                                                                                          \
    } while (false)

// The store every server of a test shares: "sqlite", one file; "postgresql", a database of a
// private cluster.
class ClusterStore : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_HAPROXY();
        if (GetParam() == "sqlite") {
            location_ = folder_.Path();
            return;
        }
        ZRV_SKIP_WITHOUT_POSTGRES();
        pg_ = std::make_unique<PgCluster>();
        location_ = pg_->CreateDatabase("zrv");
    }

    TempDatabase folder_;
    std::unique_ptr<PgCluster> pg_;
    std::string location_;
};

TEST(ProxyConfiguration, TakesTheAddressAndServersGiven)
{
    const std::string shipped = "frontend f\n"
                                "    bind 127.0.0.1:5210 # clients\n"
                                "backend b\n"
                                "\tbalance leastconn\n"
                                "    server s1 127.0.0.1:5211\n"
                                "    server s2 127.0.0.1:5212\n"
                                "    # server lines above\n"
                                "    servers-are-not-a-keyword\n";
    EXPECT_EQ("frontend f\n"
              "    bind fd@3 # clients\n"
              "backend b\n"
              "\tbalance leastconn\n"
              "    server s1 127.0.0.1:7001\n"
              "    server s2 127.0.0.1:7002\n"
              "    server s3 127.0.0.1:7003\n"
              "    # server lines above\n"
              "    servers-are-not-a-keyword\n",
        ProxyProcess::Configuration(shipped, "fd@3", { 7001, 7002, 7003 }));
}

TEST_P(ClusterStore, ClientsThroughTheProxyAreSpreadAndEveryJobIsStoredOnce)
{
    constexpr int kServers = 3, kClients = 12;
    {
        // One hash for all: setting up does not cost a hash per user.
        ReportStore store(location_);
        const std::string hash = HashPassword("load-password");
        for (int c = 0; c < kClients; ++c)
            store.AddUser(LoadUser(c), hash);
    }
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int k = 0; k < kServers; ++k) {
        servers.push_back(
            std::make_unique<ServerProcess>(location_,
                std::vector<std::string> { "--no-jobs", "--proxy-from", "127.0.0.1" }));
        ports.push_back(servers.back()->Port());
    }
    ProxyProcess proxy(KV_HAPROXY_CONFIG, folder_.Folder(), ports);

    LoadClients load("127.0.0.1", proxy.Port(), kClients, "load-password");
    load.Go();
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the length of the run
    load.Stop();
    for (auto& server : servers)
        EXPECT_TRUE(server->Stop());

    const ReportStore store(location_);
    EXPECT_THAT(load.Check(&store, 1), IsEmpty()) << proxy.Log();
    // Each client signed in once, on the server the proxy gave it; the proxy's health checks
    // connect too, but never sign in.
    // The proxy names each client in a PROXY line, which the servers take from it.
    int signedIn = 0, serversUsed = 0, named = 0;
    for (auto& server : servers) {
        int here = 0;
        for (const std::string& line : server->Lines()) {
            if (line.find("audit: signed in ") != std::string::npos)
                ++here;
            if (line.find(" through the proxy 127.0.0.1:") != std::string::npos)
                ++named;
        }
        signedIn += here;
        serversUsed += here > 0;
    }
    EXPECT_EQ(kClients, signedIn);
    EXPECT_GE(named, kClients) << proxy.Log();
    EXPECT_GT(serversUsed, 1) << proxy.Log();
}

INSTANTIATE_TEST_SUITE_P(Stores, ClusterStore, ::testing::Values("sqlite", "postgresql"),
    [](const auto& info) { return info.param; });

} // namespace

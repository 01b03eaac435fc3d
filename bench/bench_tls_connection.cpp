// What TLS costs a client of the application server on loopback: opening a connection (TCP,
// the handshake with its certificate checks, creating the remote module) and one call on an open
// connection ("GetPower", small; "Request" with a 20-condition request is in
// bench_request_roundtrip), plain against TLS.
#include "support/BenchAppServer.h"
#include "support/TestCertificate.h"

#include <benchmark/benchmark.h>

using namespace zrv;

namespace {

struct TlsServer {
    explicit TlsServer(bool tls)
        : server([db = bench::ServerDatabase()](
                     const std::string& progId) { return CreateServedObject(progId, db); })
    {
        if (tls) {
            const std::string folder = std::filesystem::path(bench::ServerDatabase()).parent_path();
            const auto cert = test::TestCertificate::Make(folder, "server");
            server.SetTls({ cert.certFile, cert.keyFile, true });
            caFile = cert.certFile;
        }
        port = server.Start("127.0.0.1", 0);
    }
    void Configure(SocketConnection& c) const
    {
        c.SetAddress("127.0.0.1");
        c.SetPort(port);
        c.SetServerName(bench::kReportCounterProgId);
        c.SetTls({ !caFile.empty(), caFile });
    }
    AppServerListener server;
    std::string caFile;
    int port = 0;
};

void BM_Open(benchmark::State& state)
{
    const TlsServer server(state.range(0) != 0);
    for (auto _ : state) {
        SocketConnection c;
        server.Configure(c);
        c.Open();
        benchmark::DoNotOptimize(c.AppServer());
    }
}

void BM_GetPower(benchmark::State& state)
{
    const TlsServer server(state.range(0) != 0);
    SocketConnection c;
    server.Configure(c);
    c.Open();
    const Variant args = Variant::ArrayOf({ Variant::Wide("DEMODB"), Variant::Wide("DS"),
        Variant::Wide("KVSR58"), Variant::Wide("") });
    for (auto _ : state) {
        Variant answer = c.AppServer()->Call("GetPower", { args });
        benchmark::DoNotOptimize(answer);
    }
}

} // namespace

BENCHMARK(BM_Open)
    ->ArgName("tls")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_GetPower)
    ->ArgName("tls")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();

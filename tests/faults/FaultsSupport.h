#pragma once
// What every cell of the fault matrix shares: the report window on the test installation (see
// forms/report/ReportTestSupport.h), what existed before the fault (a job, a scheme, the server's
// settings, the client profile) taken down before and compared after, and the folder where the
// outside libraries are looked for.

#include "forms/report/ReportTestSupport.h"
#include "support/ScopedEnvironment.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace zrv::test {

inline std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The state a fault must leave alone, read from the server's database and the client folder.
struct TKeptState {
    std::vector<std::pair<std::string, std::string>> jobs; // id, status
    std::vector<std::pair<std::string, std::string>> schemes; // name, fields + values
    std::vector<std::pair<std::string, std::string>> settings;
    std::string profile; // the client profile's text
    std::string registry;

    static TKeptState Read(const std::string& database)
    {
        TKeptState s;
        ReportStore store(database);
        for (const std::string& id : store.JobIds())
            if (const auto job = store.Job(id))
                s.jobs.emplace_back(id, job->status);
        for (const SchemeRow& row : store.Schemes("DS", "KVSR58"))
            s.schemes.emplace_back(row.name, row.fields + "|" + row.values);
        for (const char* name : { "SQLType", "RequestFailure" })
            s.settings.emplace_back(name, store.Setting(name, "-"));
        Installation& inst = Installation::Get();
        s.profile = FileText(inst.folder / "client" / "OrvaneC.ini");
        s.registry = FileText(inst.folder / "registry.ini");
        return s;
    }
};

// Every job, scheme and setting of `before` is in `after` as it was (a fault may add, never take
// away or change).
inline void ExpectKept(const TKeptState& before, const TKeptState& after)
{
    for (const auto& job : before.jobs)
        EXPECT_NE(std::find(after.jobs.begin(), after.jobs.end(), job), after.jobs.end())
            << "job " << job.first << " (" << job.second << ") lost or changed";
    for (const auto& scheme : before.schemes)
        EXPECT_NE(
            std::find(after.schemes.begin(), after.schemes.end(), scheme), after.schemes.end())
            << "scheme " << scheme.first << " lost or changed";
    EXPECT_EQ(after.settings, before.settings);
    EXPECT_EQ(after.profile, before.profile) << "the client profile changed";
    EXPECT_EQ(after.registry, before.registry);
}

// The report window with a job and a scheme already stored, and the outside libraries looked for
// in the build's folder (or where a cell says).
struct FaultFixture : ReportFixture {
    void SetUp() override
    {
        ReportFixture::SetUp();
        libraries = std::make_unique<TScopedEnv>("ZRV_LIBRARY_PATH", KV_BIN_DIR);
        JobRecord job;
        job.programme = "KVSR58";
        job.company = "DEMO";
        job.creator = "DS";
        job.dbName = "DEMO";
        job.kind = "R";
        job.status = "Q";
        job.request = Variant::ArrayOf({ Variant::Wide("stored before the fault") });
        keptJob = store->AddJob(job);
        store->SaveScheme(
            { "常用", "DS", "KVSR58", "20240301", "sp01;ed07", "S001\r\n0001\r\n" }, true);
        store->SetSetting("SQLType", "1");
    }
    void TearDown() override
    {
        ReportFixture::TearDown();
        libraries.reset();
        store->DeleteScheme("常用", "DS", "KVSR58");
    }

    // Looks for the outside libraries in `folder` alone.
    void LibrariesIn(const std::string& folder)
    {
        libraries.reset();
        libraries = std::make_unique<TScopedEnv>("ZRV_LIBRARY_PATH", folder);
    }
    // An empty folder of the installation.
    std::string EmptyFolder() const
    {
        const auto folder = Installation::Get().folder / "nothing-here";
        std::filesystem::create_directories(folder);
        return folder.string();
    }

    TKeptState Kept() const { return TKeptState::Read(Installation::Get().ServerDatabase()); }

    // The text of every dialog shown, in order.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& m : dialogs->Messages())
            texts.push_back(m.text);
        return texts;
    }

    std::unique_ptr<TScopedEnv> libraries;
    std::string keptJob;
};

} // namespace zrv::test

#pragma once
// A folder with what the module needs to run in a test host: a machine registry naming the
// client folder (and, when asked, the library of the application server's module object), the
// application server's database, and the host object made by the host stand-in. The variables
// that point at them go back to what they were when the environment ends.

#include "HostStandIn.h"
#include "ScriptedLookupAnswerer.h"
#include "platform/Automation.h"
#include "platform/SystemInfo.h"
#include "support/ScopedEnvironment.h"

#include <stdlib.h> // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zrv::test {

struct Environment {
    std::filesystem::path folder;
    std::filesystem::path registry;
    // Both go back to what they were when the suite ends.
    TScopedEnv registryFile { "ZRV_REGISTRY_FILE", std::nullopt };
    TScopedEnv database { "ZRV_APPSERVER_DB", std::nullopt };
    std::vector<std::pair<std::string, std::string>> helpCalls;
    std::shared_ptr<ScriptedLookupAnswerer> answerer = std::make_shared<ScriptedLookupAnswerer>();

    Environment()
    {
        char tmpl[] = "/tmp/kvsr58-host-XXXXXX";
        folder = ::mkdtemp(tmpl);
        std::filesystem::create_directories(folder / "client");
        WriteRegistry(true);
        database.Set((folder / "appserver.db").string());
    }
    ~Environment() { std::filesystem::remove_all(folder); }

    // With or without the class entry that lets the module make its server object by name.
    void WriteRegistry(bool withServerClass)
    {
        registry = folder / (withServerClass ? "registry.ini" : "registry-noserver.ini");
        std::ofstream out(registry);
        out << "[Software\\ZRV\\Orvane]\nClientPath=" << (folder / "client").string() << "\n";
        if (withServerClass)
            out << "[Software\\Classes\\ReportCounterS.dmReportCounter]\nLibrary="
                << ExecutableFolder() << "ReportCounterS.so\n";
        out.close();
        registryFile.Set(registry.string());
    }

    DispatchPtr Host()
    {
        HostOptions options;
        options.databasePath = (folder / "demo.db").string();
        options.schemeDatabasePath = "-";
        options.answerer = answerer;
        options.help
            = [this](const std::string& s, const std::string& t) { helpCalls.emplace_back(s, t); };
        return CreateHostObject(options);
    }
};

} // namespace zrv::test

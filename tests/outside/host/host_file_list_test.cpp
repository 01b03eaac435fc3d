// The host's file list from a published folder, and a newer server library published there
// reaching the client through the module's new-file download.

#include "HostTestSupport.h"

#include "config/ZRDownLoadNewFileU.h"
#include "platform/Clock.h"
#include "support/ScopedEnvironment.h"
#include "support/ZipMaker.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zrv;
namespace fs = std::filesystem;

namespace {

std::string Descriptor(const DispatchPtr& host, const std::string& name)
{
    return host->Call("GetFileList", { Variant::ArrayOf({ Variant::Wide(name) }) }).ToString();
}

time_t At(int day) { return std::chrono::system_clock::to_time_t(LocalClockTime(2024, 3, day, 9)); }

std::string ReadAll(const fs::path& p)
{
    std::stringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

} // namespace

class HostFileList : public test::HostFixture { };

TEST_F(HostFileList, PublishedArchivesDescribeTheFileInside)
{
    const fs::path published = folder / "published";
    fs::create_directories(published);
    options.publishFolder = published.string();
    host = CreateHostObject(options);

    // Nothing published: the demo database's list.
    EXPECT_EQ(Descriptor(host, "kvsr58s.dll"),
        "<Modify>2024-05-06 10:20:00</Modify><Path>\\\\APPSRV\\ZRV\\S_PKG\\KVSR58S.DLL</Path>");
    EXPECT_EQ(Descriptor(host, "kvsr58s.so"), "");

    test::WriteZip((published / "kvsr58s.so.zip").string(),
        { { "readme.txt", "x", At(2) }, { "KVSR58S.so", "library", At(12) } });
    EXPECT_EQ(Descriptor(host, "KVSR58S.so"),
        "<Modify>2024-03-12 09:00:00</Modify><Path>KVSR58S.so</Path>");
    // An archive without the file, or a name that is not a plain file name, describes nothing.
    test::WriteZip((published / "other.so.zip").string(), { { "readme.txt", "x", At(2) } });
    EXPECT_EQ(Descriptor(host, "other.so"), "");
    EXPECT_EQ(Descriptor(host, "../published/kvsr58s.so"), "");
}

TEST_F(HostFileList, NewerServerLibraryReachesTheClient)
{
    const fs::path published = folder / "published";
    const fs::path client = folder / "client" / "C_PKG";
    fs::create_directories(published);
    fs::create_directories(client);
    std::ofstream(folder / "registry.ini")
        << "[Software\\QELM\\Tovrik]\nGoAhead=1\n[Software\\QELM\\ZRDownLoad]\nSource="
        << published.string() << "\n";
    test::TScopedEnv registry("ZRV_REGISTRY_FILE", (folder / "registry.ini").string());
    host = CreateHostObject(options); // the published folder from the registry

    const fs::path installed = client / "KVSR58S.so";
    test::WriteZip(
        (published / "kvsr58s.so.zip").string(), { { "KVSR58S.so", "version 1", At(5) } });
    std::string message;
    // Not installed yet: the published copy is put in place.
    ASSERT_TRUE(DownloadNewFile(Descriptor(host, "kvsr58s.so"), installed.string(), false, message))
        << message;
    EXPECT_EQ(ReadAll(installed), "version 1");

    // The same copy again: nothing to do, even with the archive gone.
    fs::remove(published / "kvsr58s.so.zip");
    test::WriteZip(
        (published / "kvsr58s.so.zip").string(), { { "KVSR58S.so", "version 1", At(5) } });
    const std::string current = Descriptor(host, "kvsr58s.so");
    fs::remove(published / "kvsr58s.so.zip");
    ASSERT_TRUE(DownloadNewFile(current, installed.string(), false, message)) << message;
    EXPECT_EQ(ReadAll(installed), "version 1");

    // A newer one published: the next run gets it.
    test::WriteZip(
        (published / "kvsr58s.so.zip").string(), { { "KVSR58S.so", "version 2", At(9) } });
    ASSERT_TRUE(DownloadNewFile(Descriptor(host, "kvsr58s.so"), installed.string(), false, message))
        << message;
    EXPECT_EQ(ReadAll(installed), "version 2");
}

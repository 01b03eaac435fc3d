// ZRDownLoad.so through its C contract: the stamp comparison, fetching from a folder and over
// HTTP, and unpacking, including archives whose entries try to leave the target folder.

#include "HttpTestServer.h"
#include "ZRDownLoad/ZRDownLoad.h"

#include "platform/Clock.h"
#include "platform/Library.h"
#include "support/FileTree.h"
#include "support/ScopedEnvironment.h"
#include "support/ZipMaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zrv;
namespace fs = std::filesystem;

using zrv::test::FilesBelow;
using zrv::test::ReadAll;

namespace {

// The three entry points are resolved once from the loaded library. Each pointer stays null when
// the library or that export is missing, and SetUp turns that into a failure.
struct DownloadLibrary {
    std::unique_ptr<Library> lib = Library::Load("ZRDownLoad.dll");
    // The pointer type is taken from the header's own declaration, so every call through it is
    // checked against the C contract.
    decltype(&CompareFileToDown) compare
        = lib ? lib->Function<decltype(&CompareFileToDown)>("CompareFileToDown") : nullptr;
    decltype(&ZRDownLoadFileEx) download
        = lib ? lib->Function<decltype(&ZRDownLoadFileEx)>("ZRDownLoadFileEx") : nullptr;
    decltype(&UnZipFilesOrDir) unzip
        = lib ? lib->Function<decltype(&UnZipFilesOrDir)>("UnZipFilesOrDir") : nullptr;
};

// The library is loaded on first use and kept for the whole test program, so every test shares one
// loaded instance and its resolved pointers.
DownloadLibrary& Lib()
{
    static DownloadLibrary lib;
    return lib;
}

// Reads the eight-byte figure the library fills in, least significant byte first. The bytes
// {13,0,0,0,0,0,0,0} give 13, and {0,1,0,0,0,0,0,0} give 256.
uint64_t Block(const unsigned char* b)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

struct ZRDownLoadFixture : ::testing::Test {
    void SetUp() override
    {
        // A fatal assertion in SetUp ends the test before its body, so no test ever calls through
        // a null pointer.
        ASSERT_TRUE(Lib().compare && Lib().download && Lib().unzip);
        std::string pattern = (fs::temp_directory_path() / "kv-zrdl-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself and creates the folder, so
        // runs going on at the same time get separate roots.
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root / "target");
        fs::create_directories(root / "source");
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(root, ec);
    }
    // Always unpacks into root/target. The error buffer and the count block start zeroed, so a
    // buffer the library never writes reads as an empty text and a count of 0.
    int Unzip(const fs::path& archive, std::string& error, uint64_t* count = nullptr)
    {
        char buffer[256] = {};
        unsigned char block[8] = {};
        const int ok = Lib().unzip(archive.c_str(), (root / "target").c_str(), buffer, block);
        error = buffer;
        if (count)
            *count = Block(block);
        return ok;
    }
    // Fetches remote from server into local. The optional outputs receive the library's result
    // word and the eight-byte size block, read as in Unzip.
    int Download(const std::string& server, const std::string& remote, const fs::path& local,
        std::string& error, unsigned short* word = nullptr, uint64_t* size = nullptr)
    {
        char buffer[256] = {};
        unsigned char block[8] = {};
        unsigned short result = 0;
        const int ok = Lib().download(0, server.c_str(), "QELM", "5", remote.c_str(), local.c_str(),
            &result, buffer, block, 0);
        error = buffer;
        if (word)
            *word = result;
        if (size)
            *size = Block(block);
        return ok;
    }
    fs::path root;
};

} // namespace

TEST_F(ZRDownLoadFixture, CompareFileToDownAgainstTheStamp)
{
    const fs::path file = root / "mod.so";
    std::ofstream(file) << "x";
    const time_t at = std::chrono::system_clock::to_time_t(LocalClockTime(2024, 3, 1, 12, 0, 0));
    // file_time_type's clock need not share system_clock's epoch, so the wanted time is applied as
    // an offset from now on the file clock. The two now() calls drift only by the time between
    // them, far below the one-second steps the cases test.
    fs::last_write_time(file,
        fs::file_time_type::clock::now()
            + (std::chrono::system_clock::from_time_t(at) - std::chrono::system_clock::now()));
    struct Case {
        const char* stamp;
        const char* file;
        int expected;
    };
    // A stamp later than the file's time gives 1, and an equal or earlier one gives 0. A missing
    // file gives 1. An empty, unreadable or impossible stamp (month 13) gives 0 rather than asking
    // for a download.
    for (const Case& c : std::vector<Case> {
             { "2024-03-01 12:00:01", "mod.so", 1 },
             { "2024/03/02 08:00:00", "mod.so", 1 },
             { "2024-03-01 12:00:00", "mod.so", 0 },
             { "2024-02-29 23:59:59", "mod.so", 0 },
             { "2024-03-01 12:00:01", "missing.so", 1 }, // not installed yet
             { "", "mod.so", 0 },
             { "yesterday", "mod.so", 0 },
             { "2024-13-01", "mod.so", 0 },
         }) {
        EXPECT_EQ(Lib().compare(c.stamp, (root / c.file).c_str()), c.expected)
            << c.stamp << " " << c.file;
    }
    // A null stamp is treated like an unreadable one.
    EXPECT_EQ(Lib().compare(nullptr, file.c_str()), 0);
}

TEST_F(ZRDownLoadFixture, FetchesFromAFolderSource)
{
    fs::create_directories(root / "source" / "S_PKG");
    std::ofstream(root / "source" / "S_PKG" / "mod.so.zip") << "archive bytes";
    std::string error;
    // Starts at 7 so the test can see the library actually write 0 for a folder source.
    unsigned short word = 7;
    uint64_t size = 0;
    // Backslashes and a leading separator are taken inside the source.
    ASSERT_TRUE(Download(
        (root / "source").string(), "\\S_PKG\\mod.so.zip", root / "got.zip", error, &word, &size))
        << error;
    EXPECT_EQ(ReadAll(root / "got.zip"), "archive bytes");
    EXPECT_EQ(word, 0);
    // 13 is the length of "archive bytes".
    EXPECT_EQ(size, 13u);

    // The source from the registry when no server text is given.
    const fs::path registry = root / "registry.ini";
    std::ofstream(registry) << "[Software\\QELM\\ZRDownLoad]\nSource=" << (root / "source").string()
                            << "\n";
    // Points the library's registry lookup at the test's file until env leaves scope at the end of
    // the test.
    test::TScopedEnv env("ZRV_REGISTRY_FILE", registry.string());
    // An empty server text makes the library take Source from the registry file. Forward slashes
    // work as well as backslashes.
    ASSERT_TRUE(Download("", "S_PKG/mod.so.zip", root / "got2.zip", error)) << error;

    // A name that is not in the source fails with "not found" in the error and creates no local
    // file.
    EXPECT_FALSE(Download("", "S_PKG/other.zip", root / "got3.zip", error));
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(root / "got3.zip"));
    // A name that climbs out of the source, names nothing, or carries a drive is refused with an
    // error text instead of being read.
    for (const char* remote : { "../secret.zip", "S_PKG/../../x.zip", "", "C:\\x.zip" }) {
        EXPECT_FALSE(Download("", remote, root / "got4.zip", error)) << remote;
        EXPECT_FALSE(error.empty()) << remote;
    }
    // Rewrites the registry file with the section but no Source value.
    std::ofstream(registry) << "[Software\\QELM\\ZRDownLoad]\n";
    EXPECT_FALSE(Download("", "S_PKG/mod.so.zip", root / "got5.zip", error));
    EXPECT_EQ(error, "no download source is configured");
    // Nothing half-written is left beside the archives.
    EXPECT_EQ(FilesBelow(root).size(), 4u); // source archive, got.zip, got2.zip, registry.ini
}

TEST_F(ZRDownLoadFixture, FetchesOverHttp)
{
    HttpTestServer server;
    // Every request gets this status and body until SetReply is called again.
    server.SetReply({ 200, "zip over http" });
    std::string error;
    unsigned short word = 0;
    ASSERT_TRUE(
        Download(server.Url("/pub/"), "S_PKG\\mod one.so.zip", root / "got.zip", error, &word))
        << error;
    EXPECT_EQ(word, 200);
    EXPECT_EQ(ReadAll(root / "got.zip"), "zip over http");
    ASSERT_FALSE(server.Requests().empty());
    // The base's trailing slash is not doubled, the backslash became a slash, and the space is
    // percent-encoded.
    EXPECT_EQ(server.Requests().back().target, "/pub/S_PKG/mod%20one.so.zip");

    server.SetReply({ 404, "no such file" });
    // This base has no trailing slash. A 404 reply fails, names the status in the error and writes
    // no file.
    EXPECT_FALSE(Download(server.Url("/pub"), "mod.so.zip", root / "404.zip", error));
    EXPECT_NE(error.find("404"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(root / "404.zip"));

    // A URL on the port HttpTestServer::ClosedPort returns. The fetch must fail with an error
    // text.
    const std::string closed = "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort());
    EXPECT_FALSE(Download(closed, "mod.so.zip", root / "closed.zip", error));
    EXPECT_FALSE(error.empty());
    // Only the one successful fetch left a file. FilesBelow lists files, so the empty target and
    // source folders do not appear.
    EXPECT_EQ(FilesBelow(root), (std::vector<std::string> { "got.zip" }));
}

TEST_F(ZRDownLoadFixture, UnpacksIntoTheTargetFolderKeepingTimes)
{
    const time_t when = std::chrono::system_clock::to_time_t(LocalClockTime(2024, 2, 10, 9, 30, 0));
    test::WriteZip((root / "a.zip").string(),
        { { "mod.so", "new library", when }, { "sub/", "" }, { "sub/readme.txt", "text", when } });
    std::ofstream(root / "target" / "mod.so") << "old library";
    std::string error;
    uint64_t count = 0;
    ASSERT_TRUE(Unzip(root / "a.zip", error, &count)) << error;
    // Two files are written. The directory entry "sub/" is not counted.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ReadAll(root / "target" / "mod.so"), "new library");
    EXPECT_EQ(ReadAll(root / "target" / "sub" / "readme.txt"), "text");
    struct stat st { };
    ASSERT_EQ(::stat((root / "target" / "mod.so").c_str(), &st), 0);
    // The entry's stored time, not the time of unpacking, becomes the file's modification time.
    EXPECT_EQ(st.st_mtime, when);
    EXPECT_EQ(
        FilesBelow(root / "target"), (std::vector<std::string> { "mod.so", "sub/readme.txt" }));
}

// An archive with any entry that would land outside the target folder is refused whole:
// nothing is written inside the folder or outside it.
TEST_F(ZRDownLoadFixture, EntriesOutsideTheTargetRefuseTheWholeArchive)
{
    // Each bad entry follows a harmless mod.so in its archive, so a pass needs every entry to be
    // checked before the first one is written. 0120777 is the Unix mode of a symbolic link with
    // all permissions.
    const std::vector<test::TZipEntry> cases = {
        { "../evil.so", "evil" }, { "sub/../../evil.so", "evil" }, { "/tmp/evil.so", "evil" },
        { "..\\evil.so", "evil" }, { "C:\\evil.so", "evil" },
        { "link.so", "/etc/passwd", 0, 0120777 }, // a symbolic link
    };
    for (const test::TZipEntry& bad : cases) {
        SCOPED_TRACE(bad.name);
        // slip.zip is rewritten on each pass, so only one bad entry is tested at a time.
        test::WriteZip((root / "slip.zip").string(), { { "mod.so", "fine" }, bad });
        std::string error;
        EXPECT_FALSE(Unzip(root / "slip.zip", error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        EXPECT_TRUE(FilesBelow(root / "target").empty());
        // The root still holds nothing but the archive itself.
        EXPECT_EQ(FilesBelow(root), (std::vector<std::string> { "slip.zip" }));
        EXPECT_FALSE(fs::exists("/tmp/evil.so"));
    }

    // A folder inside the target that links elsewhere is not followed.
    fs::create_directories(root / "elsewhere");
    // target/sub becomes a link to a folder outside the target. An entry under sub/ must fail
    // rather than write through the link.
    fs::create_directory_symlink(root / "elsewhere", root / "target" / "sub");
    test::WriteZip((root / "slip.zip").string(), { { "sub/evil.so", "evil" } });
    std::string error;
    EXPECT_FALSE(Unzip(root / "slip.zip", error));
    EXPECT_TRUE(FilesBelow(root / "elsewhere").empty());
}

TEST_F(ZRDownLoadFixture, DamagedArchivesLeaveNothingBehind)
{
    // 100000 identical bytes compress to a small archive that can be cut at several points.
    test::WriteZip((root / "good.zip").string(), { { "mod.so", std::string(100000, 'x') } });
    std::string bytes = ReadAll(root / "good.zip");
    std::string error;
    // The archive is cut to nothing, to 10 bytes, to half, and to all but the last 10 bytes. Each
    // cut must fail with an error text and leave the target empty.
    for (size_t keep : { size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 10 }) {
        SCOPED_TRACE(keep);
        std::ofstream(root / "bad.zip", std::ios::binary) << bytes.substr(0, keep);
        EXPECT_FALSE(Unzip(root / "bad.zip", error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(FilesBelow(root / "target").empty());
    }
    EXPECT_FALSE(Unzip(root / "missing.zip", error));
    EXPECT_FALSE(error.empty());
}

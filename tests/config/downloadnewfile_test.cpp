// The new-file download: descriptors in both notations, the upgrade gate, the network-path
// rule, replacing an installed library from a published archive (and refusing an archive that
// reaches outside its folder), the download and unpack failures with the interactive Abort /
// Retry loop, the library's missing entry points, the download log and the private temporary
// folder.

#include "config/ZRDownLoad.h"
#include "config/ZRDownLoadNewFileU.h"

#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "platform/components/Dialogs.h"
#include "support/FileTree.h"
#include "support/ScopedEnvironment.h"
#include "support/TestEnvironment.h"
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

// Descriptor(day) always gives 10:00, so At(day) is the same local time as the Modify stamp of
// that day's descriptor; the archive entry times and the installed file's time are built with it
// so that the two can be compared.
time_t At(int day, int hour = 10)
{
    return std::chrono::system_clock::to_time_t(LocalClockTime(2024, 3, day, hour));
}

void SetMTime(const fs::path& p, time_t when)
{
    // File times use their own clock, so the gap between `when` and the system clock's now is
    // added to the file clock's now; a `when` one week back becomes a file time one week before
    // now.
    fs::last_write_time(p,
        fs::file_time_type::clock::now()
            + (std::chrono::system_clock::from_time_t(when) - std::chrono::system_clock::now()));
}

// A machine with an installed library, a published folder as the download source and a
// temporary folder of its own.
struct DownloadFixture : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable buffer; each
        // test gets its own root.
        std::string pattern = (fs::temp_directory_path() / "kv-dl-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        // published/S_PKG matches the S_PKG folder that Descriptor puts in the Path.
        for (const char* f : { "install", "published/S_PKG", "tmp" })
            fs::create_directories(root / f);
        installed = root / "install" / "KVSR58S.so";
        std::ofstream(installed) << "old library";
        // At day 1 the installed copy is older than Descriptor(10) and as old as Descriptor(1),
        // which the gate test relies on.
        SetMTime(installed, At(1));
        registry = std::make_unique<test::TScopedEnv>(
            "ZRV_REGISTRY_FILE", (root / "registry.ini").string());
        // Pointing TMPDIR at root/tmp is what lets the tests check that a run leaves nothing
        // behind there.
        tmpdir = std::make_unique<test::TScopedEnv>("TMPDIR", (root / "tmp").string());
        // "1" opens the upgrade gate; tests that need it closed rewrite the registry.
        WriteRegistry("1");
        dialogs = std::make_shared<TScriptedDialogPresenter>();
        // The scripted presenter answers the error dialogs from the answers queued with
        // QueueAnswer and records each message shown.
        presenter = std::make_unique<TScopedDialogPresenter>(dialogs);
        // The log folder sits beside the test program and other test programs write to it
        // at the same time: never clear it, read only what this test appended.
        std::error_code ec;
        // file_size fails when the log does not exist yet, and the start is then 0.
        logStart = fs::file_size(LogFile(), ec);
        if (ec)
            logStart = 0;
    }
    void TearDown() override
    {
        presenter.reset();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(root, ec);
    }
    // The gate's value (nullptr: no gate key at all) and the download source.
    void WriteRegistry(const char* goAhead, const std::string& source = {})
    {
        // Each call truncates the file, so the registry holds only what this call writes; a null
        // gate writes no Tovrik section at all.
        std::ofstream out(root / "registry.ini");
        if (goAhead)
            out << "[Software\\QELM\\Tovrik]\nGoAhead=" << goAhead << "\n";
        out << "[Software\\QELM\\ZRDownLoad]\nSource="
            << (source.empty() ? (root / "published").string() : source) << "\n";
    }
    void Publish(const std::vector<test::TZipEntry>& entries)
    {
        // The archive name is the lowercased library name plus ".zip", as RemoteArchiveName builds
        // it: "S_PKG" and "KVSR58S.so" give "S_PKG\\kvsr58s.so.zip".
        test::WriteZip((root / "published" / "S_PKG" / "kvsr58s.so.zip").string(), entries);
    }
    static fs::path LogFile()
    {
        return fs::path(ExecutableFolder()) / "Log" / "Alert_ZRDownLoadNewFileU_20240315.log";
    }
    std::string Log() const
    {
        std::string all = ReadAll(LogFile());
        // Empty when nothing was appended since SetUp.
        return all.size() > logStart ? all.substr(logStart) : std::string();
    }
    bool Run(const std::string& descriptor, std::string& message, bool interactive = false)
    {
        return DownloadNewFile(descriptor, installed.string(), interactive, message);
    }
    static std::string Descriptor(int day) // as the host gives it
    {
        // The day is not zero-padded: Descriptor(10) gives "2024-03-10 10:00:00", Descriptor(1)
        // gives "2024-03-1 10:00:00".
        return "<Modify>2024-03-" + std::to_string(day)
            + " 10:00:00</Modify><Path>S_PKG\\KVSR58S.so</Path>";
    }

    fs::path root;
    std::uintmax_t logStart = 0;
    fs::path installed;
    std::unique_ptr<test::TScopedEnv> registry;
    std::unique_ptr<test::TScopedEnv> tmpdir;
    std::shared_ptr<TScriptedDialogPresenter> dialogs;
    std::unique_ptr<TScopedDialogPresenter> presenter;
};

} // namespace

TEST(DownloadDescriptor, BothNotationsAndBothSeparators)
{
    struct Case {
        const char* descriptor;
        const char* stamp;
        const char* folder;
    };
    // Each case gives the stamp and the folder, which keeps its trailing separator of either kind;
    // when both notations appear the tag form wins ("e" over "a"); a bare file name, an empty
    // descriptor or an unterminated tag give empty strings.
    for (const Case& c : std::vector<Case> {
             { "<Modify>2024-01-02 03:04:05</Modify><Path>D:\\srv\\bin\\mod.dll</Path>",
                 "2024-01-02 03:04:05", "D:\\srv\\bin\\" },
             { "Modify = '2024-01-02' Path = 'D:\\srv\\bin\\mod.dll'", "2024-01-02",
                 "D:\\srv\\bin\\" },
             { "<Path>/srv/bin/mod.so</Path>Modify = 'x'", "x", "/srv/bin/" },
             { "<Modify>e</Modify>Modify = 'a' Path = 'S_PKG/x\\y.so'", "e", "S_PKG/x\\" },
             { "<Path>mod.so</Path>", "", "" },
             { "", "", "" },
             { "<Modify>unterminated", "", "" },
         }) {
        const TFileDescriptor d = ParseFileDescriptor(c.descriptor);
        EXPECT_EQ(d.Stamp, c.stamp) << c.descriptor;
        EXPECT_EQ(d.Folder, c.folder) << c.descriptor;
    }
}

TEST(DownloadDescriptor, RemoteNamesAndNetworkPaths)
{
    // Only the file name of the local path is used, lowercased with ".zip" added; a folder without
    // a trailing separator gets "\\", and a folder that has one keeps it.
    EXPECT_EQ(
        RemoteArchiveName("D:\\srv\\bin\\", "/opt/zrv/KVSR58S.so"), "D:\\srv\\bin\\kvsr58s.so.zip");
    EXPECT_EQ(RemoteArchiveName("S_PKG", "KVSR58S.so"), "S_PKG\\kvsr58s.so.zip");
    EXPECT_EQ(RemoteArchiveName("S_PKG/", "C:\\zrv\\KVSR58S.DLL"), "S_PKG/kvsr58s.dll.zip");
    EXPECT_EQ(RemoteArchiveName("", "KVSR58S.so"), "kvsr58s.so.zip");
    // A leading doubled separator of either kind, or a doubled backslash later in the path, counts
    // as a network path.
    for (const char* p : { "\\\\server\\share\\x.so", "//server/share/x.so", "C:\\a\\\\b.so" })
        EXPECT_TRUE(IsNetworkPath(p)) << p;
    for (const char* p : { "/opt/zrv/x.so", "x.so", "C:\\zrv\\x.so" })
        EXPECT_FALSE(IsNetworkPath(p)) << p;
}

TEST_F(DownloadFixture, NewerPublishedLibraryReplacesTheInstalledOne)
{
    Publish({ { "KVSR58S.so", "new library", At(10) } });
    std::string message;
    ASSERT_TRUE(Run(Descriptor(10), message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadAll(installed), "new library");
    // The installed copy carries the archive's time, so the same descriptor finds it current.
    std::ofstream(root / "published" / "S_PKG" / "kvsr58s.so.zip") << "broken now";
    ASSERT_TRUE(Run(Descriptor(10), message)) << message;
    EXPECT_EQ(ReadAll(installed), "new library");
    // Nothing is left in the temporary folder or beside the library.
    EXPECT_TRUE(FilesBelow(root / "tmp").empty());
    EXPECT_EQ(FilesBelow(root / "install"), (std::vector<std::string> { "KVSR58S.so" }));
}

TEST_F(DownloadFixture, GateAndCurrentFilesDoNothing)
{
    Publish({ { "KVSR58S.so", "new library", At(10) } });
    std::string message;
    // Any gate value other than "1" skips the download and still reports success.
    for (const char* value : { "0", "", "yes", "11" }) {
        WriteRegistry(value);
        EXPECT_TRUE(Run(Descriptor(10), message)) << value;
        EXPECT_EQ(ReadAll(installed), "old library") << value;
    }
    // A missing gate key also succeeds without replacing anything, but it is written to the log.
    WriteRegistry(nullptr);
    EXPECT_TRUE(Run(Descriptor(10), message));
    EXPECT_EQ(ReadAll(installed), "old library");
    EXPECT_NE(
        Log().find("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"), std::string::npos);

    // The spaces around "1" do not stop the gate from opening.
    WriteRegistry(" 1 ");
    EXPECT_TRUE(Run(Descriptor(1), message)); // as old as the installed copy
    EXPECT_EQ(ReadAll(installed), "old library");
    EXPECT_TRUE(Run(Descriptor(10), message)) << message;
    EXPECT_EQ(ReadAll(installed), "new library");
}

TEST_F(DownloadFixture, NetworkFilesAreNeverReplaced)
{
    Publish({ { "KVSR58S.so", "new library", At(10) } });
    // Both separator styles are refused before any download, and the refusal is also logged.
    for (const std::string path : { "//srv/zrv/KVSR58S.so", "\\\\srv\\zrv\\KVSR58S.so" }) {
        std::string message;
        EXPECT_FALSE(DownloadNewFile(Descriptor(10), path, false, message));
        EXPECT_EQ(message, "Net File can't update![" + path + "]");
        EXPECT_NE(Log().find(message), std::string::npos);
    }
}

// The archive may name files outside the library's folder: it is refused whole, nothing is
// written outside, and the installed library stays as it was.
TEST_F(DownloadFixture, ZipSlipArchiveIsRefused)
{
    // The first entry is the real library; the other two climb out of the target folder, and they
    // make the whole archive fail.
    Publish({ { "KVSR58S.so", "new library", At(10) }, { "../../evil.so", "evil" },
        { "../install/KVSR58S.so", "evil" } });
    std::string message;
    EXPECT_FALSE(Run(Descriptor(10), message));
    EXPECT_EQ(message.rfind("Unzip new file[" + installed.string() + "] failed. refused", 0), 0u)
        << message;
    EXPECT_EQ(ReadAll(installed), "old library");
    EXPECT_EQ(FilesBelow(root / "install"), (std::vector<std::string> { "KVSR58S.so" }));
    EXPECT_TRUE(FilesBelow(root / "tmp").empty());
    EXPECT_FALSE(fs::exists(root / "evil.so"));
}

TEST_F(DownloadFixture, ArchivesWithoutTheLibraryChangeNothing)
{
    // An archive without the library and one whose library entry is empty both fail at the unpack
    // step.
    for (const std::vector<test::TZipEntry>& entries :
        { std::vector<test::TZipEntry> { { "other.so", "x", At(10) } },
            std::vector<test::TZipEntry> { { "KVSR58S.so", "", At(10) } } }) {
        Publish(entries);
        std::string message;
        EXPECT_FALSE(Run(Descriptor(10), message));
        EXPECT_EQ(message.rfind("Unzip new file[" + installed.string() + "] failed. ", 0), 0u)
            << message;
        EXPECT_EQ(ReadAll(installed), "old library");
        EXPECT_EQ(FilesBelow(root / "install"), (std::vector<std::string> { "KVSR58S.so" }));
    }
}

TEST_F(DownloadFixture, UnreachableSourceEndsInTheDownloadMessage)
{
    // Nothing is expected to answer on port 9 of the loopback address, so the download itself
    // fails; a run that is not interactive shows no dialog.
    WriteRegistry("1", "http://127.0.0.1:9/pub");
    std::string message;
    EXPECT_FALSE(Run(Descriptor(10), message));
    const std::string prefix = "DownLoad new file[" + installed.string() + "] failed. ";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), prefix.size()); // the library's reason follows
    EXPECT_NE(Log().find(message), std::string::npos);
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_EQ(ReadAll(installed), "old library");
    EXPECT_TRUE(FilesBelow(root / "tmp").empty());
}

TEST_F(DownloadFixture, InteractiveRetryTriesAgainAndAbortGivesUp)
{
    std::string message;
    // Retry makes it download again and show a second dialog; Abort then ends the run with the
    // failure.
    dialogs->QueueAnswer(mrRetry);
    dialogs->QueueAnswer(mrAbort);
    EXPECT_FALSE(Run(Descriptor(10), message, true)); // nothing published
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    for (const auto& m : dialogs->Messages()) {
        EXPECT_EQ(m.text, message); // the same names both times
        EXPECT_EQ(m.type, TMsgDlgType::mtError);
        EXPECT_EQ(m.buttons, DlgButton(mbAbort) | DlgButton(mbRetry));
    }
    EXPECT_EQ(
        message.rfind("DownLoad new file[" + installed.string() + "] failed. not found", 0), 0u)
        << message;

    // A broken archive: the unpack step asks the same way.
    std::ofstream(root / "published" / "S_PKG" / "kvsr58s.so.zip") << "not a zip";
    // The presenter keeps every message across runs, so this third dialog comes from the broken
    // archive.
    dialogs->QueueAnswer(mrAbort);
    EXPECT_FALSE(Run(Descriptor(10), message, true));
    ASSERT_EQ(dialogs->Messages().size(), 3u);
    EXPECT_EQ(message.rfind("Unzip new file[" + installed.string() + "] failed. ", 0), 0u)
        << message;
    EXPECT_EQ(dialogs->Messages().back().text, message);
}

// A library without the entry points: the comparison raises, the two others fail with their
// texts.
TEST_F(DownloadFixture, MissingEntryPoints)
{
    fs::create_directories(root / "libs");
    // Another library copied under the loader's name loads, but lacks its entry points;
    // ZRV_LIBRARY_PATH makes the loader find this copy.
    fs::copy_file(fs::path(ExecutableFolder()) / "Zrlanguage.so", root / "libs" / "ZRDownLoad.so");
    test::TScopedEnv path("ZRV_LIBRARY_PATH", (root / "libs").string());
    TZRDownLoad loader;
    EXPECT_TRUE(loader.Loaded());
    EXPECT_EQ(loader.Server, "");
    try {
        // The comparison throws instead of returning a failure, so reaching the next line means no
        // exception was raised.
        loader.MustReplace("2024-03-10", installed.string());
        ADD_FAILURE();
    } catch (const ZRDownLoadError& e) {
        EXPECT_STREQ(e.what(), "function ZrDownLoad.CompareFileToDown not found!");
    }
    std::string error;
    EXPECT_FALSE(loader.DownloadFile("a.zip", (root / "a.zip").string(), error));
    EXPECT_EQ(error, "function ZrDownLoad.ZRDownLoadFile not found!");
    EXPECT_FALSE(loader.UnzipFile((root / "a.zip").string(), root.string(), error));
    EXPECT_EQ(error, "function ZrDownLoad.UnZipFilesOrDir not found!");

    std::string message;
    // DownloadNewFile catches the comparison's exception, returns false and hands back its text as
    // the message.
    EXPECT_FALSE(Run(Descriptor(10), message));
    EXPECT_EQ(message, "function ZrDownLoad.CompareFileToDown not found!");
    EXPECT_NE(Log().find(message), std::string::npos);
}

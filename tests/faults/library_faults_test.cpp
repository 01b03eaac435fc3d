// The host object missing, and each outside library missing (looked for in an empty folder) or
// present without its entry points (a stand-in that exports nothing): the translator, the web
// service, the picture library, the download library, the module's server library and the
// report queue manager.

#include "FaultsSupport.h"
#include "support/RunCommand.h"

#include "config/ZRDownLoadNewFileU.h"
#include "forms/options/PortalUsers.h"
#include "lang/Translator.h"
#include "lib/WebService.h"

#include <cstdio>

namespace zrv::test {
namespace {

    namespace fs = std::filesystem;

    // The two ways an outside library fails to be there: a folder without it, and a folder with
    // a library of its name that exports nothing.
    struct TAbsence {
        const char* name;
        bool stub;
    };
    constexpr TAbsence kAbsences[] = { { "missing", false }, { "without entry points", true } };

    // A copy of the module as it is installed: its search path names only its own folder (the
    // build tree's folder, which a build writes into it, is made one that does not exist).
    void CopyModuleAsInstalled(const fs::path& to)
    {
        std::string bytes = FileText(fs::path(KV_BIN_DIR) / "KVSR58C.so");
        const std::string build = KV_BIN_DIR;
        const std::string nowhere = "/" + std::string(build.size() - 1, 'x');
        for (size_t at = bytes.find(build); at != std::string::npos; at = bytes.find(build, at))
            bytes.replace(at, build.size(), nowhere);
        std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
    }

    struct LibraryFaults : FaultFixture {
        std::string FolderFor(const TAbsence& a) { return a.stub ? KV_NOENTRY_DIR : EmptyFolder(); }
        void FillConditions()
        {
            form->sp01->SetBeginText("S001");
            form->sp01->SetFinalText("S003");
        }
    };

    TEST_F(LibraryFaults, AWindowWithoutTheHostObjectRecordsWhyAndRefuses)
    {
        const TKeptState before = Kept();
        host = Variant();
        form = CreateForm<TfrmKvsr58>();
        form->SetModulePath((Installation::Get().folder / "KVSR58C.so").string());
        form->SetHostObject(host);
        EXPECT_FALSE(form->OpenWithContext(Variant::ArrayOf(
            { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(0), Variant() })));
        EXPECT_TRUE(dialogs->Messages().empty()) << "recorded, not shown: the shell is told";
        EXPECT_EQ(form->MessageCodeLog(), "E;-1; ");
        EXPECT_NE(form->MessageTextLog().find("host object"), std::string::npos)
            << form->MessageTextLog();
        // Whatever the window says from now on names the message it could not look up.
        form->ShowMessageCode("E;000013;x");
        EXPECT_EQ(
            Shown(), std::vector<std::string> { "Can not Get Message\rType= E, ID= 000013 " });
        ExpectKept(before, Kept());
    }

    // A window whose interface needs the GB/Big5 translator is not created without it; the
    // error names the library or says an entry point is missing.
    TEST_F(LibraryFaults, TheTranslatorMissingStopsTheWindowBeforeItExists)
    {
        Installation::Get().WriteProfile("[CodePage]\nUICodePage=950\n");
        const TKeptState before = Kept();
        const char* expected[]
            = { "Load Library Zrlanguage.dll Error!", "Get Library Procedure Address Error!" };
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(kAbsences[i].name);
            LibrariesIn(FolderFor(kAbsences[i]));
            try {
                form = CreateForm<TfrmKvsr58>();
                ADD_FAILURE() << "the window was created";
            } catch (const TranslatorError& e) {
                EXPECT_STREQ(e.what(), expected[i]);
            }
            EXPECT_EQ(form.Get(), nullptr);
            EXPECT_TRUE(dialogs->Messages().empty());
        }
        ExpectKept(before, Kept());
        // With the library back the same installation opens.
        LibrariesIn(KV_BIN_DIR);
        Open();
        EXPECT_TRUE(opened);
        Installation::Get().WriteProfile("");
    }

    // The web-service library missing answers empty, without an error: the portal lookup then
    // offers nobody and says nothing.
    TEST_F(LibraryFaults, TheWebServiceMissingAnswersEmpty)
    {
        for (const TAbsence& a : kAbsences) {
            SCOPED_TRACE(a.name);
            LibrariesIn(FolderFor(a));
            EXPECT_EQ(CallWebService("http://127.0.0.1:1/ws", "GetUsers", "<Request/>"), "");
            const TPortalCall call
                = CallPortalUsers("http://127.0.0.1:1/ws", "<Request/>", InstalledWebServiceCall());
            EXPECT_EQ(call.Reply, "");
            EXPECT_EQ(call.Message, "");
        }
    }

    // The picture library is linked with the module: without it, or without its entry points,
    // the shell cannot load the module and the loader says which library or entry point.
    TEST_F(LibraryFaults, ThePictureLibraryMissingKeepsTheModuleFromLoading)
    {
        const fs::path folder = Installation::Get().folder / "module-copy";
        for (const TAbsence& a : kAbsences) {
            SCOPED_TRACE(a.name);
            fs::remove_all(folder);
            fs::create_directories(folder);
            CopyModuleAsInstalled(folder / "KVSR58C.so");
            if (a.stub)
                fs::copy_file(fs::path(KV_NOENTRY_DIR) / "HvResD5.so", folder / "HvResD5.so");
            const std::string command = std::string(KV_FAULTS_BIN "/faults-loader '")
                + (folder / "KVSR58C.so").string() + "' 2>&1";
            const auto [exitCode, said] = RunCommand(command);
            EXPECT_EQ(exitCode, 1) << said;
            EXPECT_NE(said.find(a.stub ? "undefined symbol" : "HvResD5.so"), std::string::npos)
                << said;
        }
        // The same copy beside the real picture library loads.
        fs::copy_file(fs::path(KV_BIN_DIR) / "HvResD5.so", folder / "HvResD5.so",
            fs::copy_options::overwrite_existing);
        const std::string command = std::string(KV_FAULTS_BIN "/faults-loader '")
            + (folder / "KVSR58C.so").string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Fetching a newer server library without the download library: the fetch fails with the
    // missing entry point's text, logged, and the installed library is left as it was.
    TEST_F(LibraryFaults, TheDownloadLibraryMissingLeavesTheInstalledFile)
    {
        Installation& inst = Installation::Get();
        const fs::path work = inst.folder / "work";
        fs::create_directories(work);
        const fs::path installed = work / "KVSR58S.so";
        fs::copy_file(fs::path(KV_FAKE_SVRLIB_DIR) / "export" / "KVSR58S.so", installed,
            fs::copy_options::overwrite_existing);
        const std::string bytes = FileText(installed);
        const std::string registry = FileText(inst.folder / "registry.ini");
        std::ofstream(inst.folder / "registry.ini", std::ios::app)
            << "\n[Software\\QELM\\Tovrik]\nGoAhead=1\n";
        for (const TAbsence& a : kAbsences) {
            SCOPED_TRACE(a.name);
            LibrariesIn(FolderFor(a));
            std::string message;
            EXPECT_FALSE(DownloadNewFile("<Modify>2099-01-01 00:00:00</Modify><Path>/pub/</Path>",
                installed.string(), false, message));
            EXPECT_EQ(message, "function ZrDownLoad.CompareFileToDown not found!");
            EXPECT_EQ(FileText(installed), bytes) << "the installed library is untouched";
        }
        std::ofstream(inst.folder / "registry.ini") << registry;
    }

    // The module's server library missing or without "GetSvrController": the run paths say why
    // and open nothing; the job the server registered for the report design ends as failed.
    TEST_F(LibraryFaults, TheServerLibraryMissingFailsTheRunAndItsJob)
    {
        const TKeptState before = Kept();
        const struct {
            TLibrary library;
            const char* names;
        } cases[]
            = { { TLibrary::Missing, "KVSR58S" }, { TLibrary::NoExport, "GetSvrController" } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.names);
            UseLibrary(c.library);
            if (!form)
                Open();
            FillConditions();
            const auto jobsBefore = store->JobIds();
            dialogs->Clear();
            form->btnDesign->Click();
            ProcessAll();
            const auto errors = Errors();
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("产生报表失败! 原因: \n", 0), 0u) << errors[0];
            EXPECT_NE(errors[0].find(c.names), std::string::npos) << errors[0];
            EXPECT_TRUE(FakeCalls().openReport.empty()) << "nothing is opened";
            const auto jobsAfter = store->JobIds();
            ASSERT_EQ(jobsAfter.size(), jobsBefore.size() + 1);
            const auto job = store->Job(jobsAfter.back());
            ASSERT_TRUE(job);
            EXPECT_EQ(job->status, "E") << "the job's record says the run failed";
            EXPECT_NE(job->errorText.find(c.names), std::string::npos) << job->errorText;
        }
        UseLibrary(TLibrary::Fake);
        ExpectKept(before, Kept());
    }

    // The queue manager's class registered to a library that is missing or does not make it:
    // "sFailedRunJobQ"; the job the server took is kept.
    TEST_F(LibraryFaults, TheQueueManagerMissingIsSaidAndTheJobKept)
    {
        Installation& inst = Installation::Get();
        UnregisterClassFactory("QueueManagerC.Class1");
        const std::string registry = FileText(inst.folder / "registry.ini");
        Open();
        FillConditions();
        for (const TAbsence& a : kAbsences) {
            SCOPED_TRACE(a.name);
            std::ofstream(inst.folder / "registry.ini")
                << registry << "\n[Software\\Classes\\QueueManagerC.Class1]\nLibrary="
                << (fs::path(FolderFor(a)) / "QueueManagerC.so").string() << "\n";
            const TKeptState before = Kept();
            dialogs->Clear();
            form->btnDesign->Click();
            ProcessAll();
            EXPECT_EQ(Errors(), std::vector<std::string> { "启动队列管理员失败! " });
            EXPECT_EQ(form->ResultCode(), 1) << "the server took the job all the same";
            const TKeptState after = Kept();
            EXPECT_EQ(after.jobs.size(), before.jobs.size() + 1);
            for (const auto& job : before.jobs)
                EXPECT_NE(std::find(after.jobs.begin(), after.jobs.end(), job), after.jobs.end());
        }
        std::ofstream(inst.folder / "registry.ini") << registry;
    }

} // namespace
} // namespace zrv::test

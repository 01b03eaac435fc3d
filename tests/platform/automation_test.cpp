/*
 * Tests the layer that calls objects by member name. A DispatchObject registers methods and
 * properties under names that are matched without case. CreateObject builds an object from a
 * registered factory, or else from the library that the registry file names for the class.
 * MachineRegistry reads that file as Windows-style keys and rereads it when it changes. Library
 * maps Windows library names to shared object names and loads them. The registry tests point
 * ZRV_REGISTRY_FILE at files they write through a scoped change that is put back afterwards.
 */
#include "platform/Automation.h"
#include "platform/Library.h"
#include "platform/MachineRegistry.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace zrv;

namespace {

// Next adds its argument to the running value and writes the sum back into the argument. Value
// reads or sets the running value directly.
class Counter : public DispatchObject {
public:
    Counter()
    {
        AddMethod("Next", [this](std::span<Variant> args) {
            // NeedArgs rejects the call with AutomationError when the argument is missing, as
            // Call("Next") below shows.
            NeedArgs("Next", args, 1);
            value_ += args[0].ToInt();
            args[0] = value_; // written back through the by-reference argument
            return Variant(value_);
        });
        AddProperty(
            "Value", [this] { return Variant(value_); },
            [this](const Variant& v) { value_ = v.ToInt(); });
    }

private:
    int value_ = 0;
};

std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(Automation, CallsByNameWithReferenceArguments)
{
    auto c = std::make_shared<Counter>();
    std::vector<Variant> args { 5 };
    // Names are matched without case: "next" reaches Next and "VALUE" reaches Value. Starting from
    // 0, Next(5) returns 5 and leaves 5 in args[0].
    EXPECT_EQ(c->CallRef("next", args).ToInt(), 5);
    EXPECT_EQ(args[0].ToInt(), 5);
    c->Put("VALUE", 10);
    EXPECT_EQ(c->Get("Value").ToInt(), 10);
    EXPECT_THROW(c->Call("Missing"), AutomationError);
    EXPECT_THROW(c->Call("Next"), AutomationError);
}

TEST(Automation, CreateObjectFromFactoryOrFailsClearly)
{
    RegisterClassFactory("Demo.Counter", [] { return std::make_shared<Counter>(); });
    EXPECT_NE(CreateObject("demo.counter"), nullptr);
    // Unregistering stops the factory from answering CreateObject for later tests.
    UnregisterClassFactory("Demo.Counter");
    test::TScopedEnv registry("ZRV_REGISTRY_FILE",
        WriteFile("reg_auto.ini", "[Software\\Classes\\Demo.Lib]\nLibrary=NoSuchLib.dll\n"));
    try {
        CreateObject("Demo.Lib");
        FAIL();
    } catch (const AutomationError& e) {
        // The registry names NoSuchLib.dll, but the error names NoSuchLib.so, the platform name
        // that was actually tried.
        EXPECT_NE(std::string(e.what()).find("NoSuchLib.so"), std::string::npos);
    }
    EXPECT_THROW(CreateObject("Demo.Unknown"), AutomationError);
}

TEST(MachineRegistry, ReadsKeysWithoutCaseAndSeesChanges)
{
    const std::string path = WriteFile("reg.ini",
        "[Software\\ZRV\\Orvane]\nClientPath=/opt/zrv/client\nServerPath = C:\\ZRV\\Server\n");
    test::TScopedEnv registry("ZRV_REGISTRY_FILE", path);
    EXPECT_EQ(
        MachineRegistry::ReadString("software\\zrv\\orvane", "clientpath"), "/opt/zrv/client");
    EXPECT_EQ(
        MachineRegistry::ReadString("\\Software\\ZRV\\Orvane\\", "ServerPath"), "C:\\ZRV\\Server");
    EXPECT_EQ(MachineRegistry::ReadString(" \\ Software\\ZRV\\Orvane \\\t", "ClientPath"),
        "/opt/zrv/client")
        << "blanks inside the outer backslashes are trimmed too";
    EXPECT_FALSE(MachineRegistry::ReadString("Software\\ZRV\\Orvane", "ProfileType"));
    EXPECT_FALSE(MachineRegistry::ReadString("Software\\Other", "ClientPath"));
    // The count is 2: ClientPath and ServerPath, the two names the file gives.
    EXPECT_EQ(MachineRegistry::ValueNames("Software\\ZRV\\Orvane").size(), 2u);

    sleep(0); // the check compares modification time and size, so a longer rewrite is seen
    // The 300 characters make the new file longer than the old one. The size check then sees the
    // change even if the modification time does not move.
    const std::string longPath = "/srv/" + std::string(300, 'x') + ";D:\\y";
    std::ofstream(path) << "[Software\\ZRV\\Orvane]\nClientPath=" << longPath
                        << "\nProfileType=1\n";
    EXPECT_EQ(MachineRegistry::ReadString("Software\\ZRV\\Orvane", "ProfileType"), "1");
    EXPECT_EQ(MachineRegistry::ReadString("Software\\ZRV\\Orvane", "ClientPath"), longPath)
        << "long values and semicolons are kept whole";

    // A registry file that does not exist has no keys at all.
    registry.Set(path + ".missing");
    EXPECT_FALSE(MachineRegistry::KeyExists("Software\\ZRV\\Orvane"));
}

TEST(Library, MapsWindowsNamesAndReportsFailures)
{
    EXPECT_EQ(Library::PlatformName("Zrlanguage.dll"), "Zrlanguage.so");
    EXPECT_EQ(Library::PlatformName("CallWebService.DLL"), "CallWebService.so");
    // A name without an extension gets ".so" appended, and ".dll" is replaced in any case.
    EXPECT_EQ(Library::PlatformName("HvResD5"), "HvResD5.so");
    std::string error;
    EXPECT_EQ(Library::Load("NoSuchLibrary.dll", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // A name that already has its platform form, such as libc.so.6, loads as given.
    auto libc = Library::Load("libc.so.6");
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(libc->Symbol("strlen"), nullptr);
    EXPECT_EQ(libc->Symbol("no_such_symbol_here"), nullptr);
}

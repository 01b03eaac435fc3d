// zrv-run: runs a saved condition scheme of the report window without a person, for cron or CI.
//
//   zrv-run --user DS --scheme 常用 --query --pdf /tmp/out.pdf
//   zrv-run --user DS --scheme 常用 --confirm
//
// The window opens offscreen (unless QT_QPA_PLATFORM says otherwise) for the user, restores the
// scheme and either runs the direct query through the server library, copying its PDF to the
// path given, or confirms the scheme as a job that the application server stores. No dialog is
// ever shown: the window's messages become the exit code and one line on stderr. The
// installation is found as the shell finds it (ZRV_REGISTRY_FILE and the profiles it names).
// The user signs in with the application server of the client profile first: the password is
// ZRV_PASSWORD, else the demo installation's (DemoSignIn.ini in the client folder) when it is for
// the same user.

#include "ClientSignIn.h"
#include "SchemeRun.h"

#include "HostStandIn.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* const kUsage
    = R"(Usage: zrv-run --user USER --scheme NAME (--query --pdf FILE | --confirm)
              [--company ID] [--database NAME] [--module PATH]

Opens the report window offscreen for USER, restores the user's condition scheme NAME and
  --query --pdf FILE  runs the direct query through the server library and writes its PDF to FILE
  --confirm           confirms the conditions as a job that the application server stores
--company and --database give the rest of the window's context (both DEMO unless given);
--module names the module library (KVSR58C.so beside this program unless given).
On success one line on stdout names the PDF or the job; otherwise one line on stderr says why.
USER signs in with the application server first, with the password in ZRV_PASSWORD or the demo
installation's (DemoSignIn.ini in the client folder) when it is for USER.

Exit codes:
  0  done
  2  usage
  3  the user has no scheme of that name
  4  the window refused (its message is printed)
  5  the application server failed or refused the request (or the sign-in)
  6  no report was produced (the server library failed, or the module could not be loaded)
)";

// Stderr carries the one line of the run: Qt's notes about the environment stay out of it.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "zrv-run: %s\n", message.toLocal8Bit().constData());
}

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "zrv-run: %s\n%s", problem.c_str(), kUsage);
    return zrv::srUsage;
}

} // namespace

int main(int argc, char** argv)
{
    zrv::SchemeRunOptions options;
    options.modulePath = zrv::ExecutableFolder() + "KVSR58C.so";
    bool confirm = false;
    bool query = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)
                return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return zrv::srDone;
        } else if (arg == "--user")
            ok = value(options.user);
        else if (arg == "--scheme")
            ok = value(options.scheme);
        else if (arg == "--pdf")
            ok = value(options.pdf);
        else if (arg == "--company")
            ok = value(options.company);
        else if (arg == "--database")
            ok = value(options.database);
        else if (arg == "--module")
            ok = value(options.modulePath);
        else if (arg == "--query")
            query = true;
        else if (arg == "--confirm")
            confirm = true;
        else
            return Usage("unknown argument " + arg);
        if (!ok)
            return Usage(arg + " needs a value");
    }
    if (options.user.empty() || options.scheme.empty())
        return Usage("--user and --scheme are required");
    if (query == confirm)
        return Usage("give either --query or --confirm");
    if (query && options.pdf.empty())
        return Usage("--query needs --pdf FILE");
    if (confirm && !options.pdf.empty())
        return Usage("--pdf goes with --query");
    options.action = query ? zrv::SchemeRunAction::Query : zrv::SchemeRunAction::Confirm;

    // No display is needed, and none is used unless the caller asks for a platform.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string fonts = zrv::ExecutableFolder() + "fonts.conf";
    if (!std::getenv("FONTCONFIG_FILE") && ::access(fonts.c_str(), R_OK) == 0)
        setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
    qInstallMessageHandler(QuietQtMessages);
    QApplication app(argc, argv);
    QApplication::setApplicationName("zrv-run");
    if (!zrv::MachineRegistry::KeyExists(std::string("Software\\Classes\\") + zrv::kHostProgId))
        zrv::RegisterHostStandIn();

    std::string password;
    if (const char* p = std::getenv("ZRV_PASSWORD"); p && *p)
        password = p;
    else if (const auto demo = zrv::DemoCredentials(); demo && demo->user == options.user)
        password = demo->password;
    const zrv::TClientSignIn signedIn = zrv::SignInWithProfile(options.user, password);
    if (!signedIn.ok) {
        std::fprintf(stderr, "zrv-run: cannot sign in as %s with %s: %s\n", options.user.c_str(),
            signedIn.server.empty() ? "the application server" : signedIn.server.c_str(),
            zrv::OneLine(signedIn.message).c_str());
        return zrv::srServerError;
    }
    options.ticket = signedIn.ticket;

    const zrv::SchemeRunResult result = zrv::RunSavedScheme(options);
    std::fprintf(result.exitCode == zrv::srDone ? stdout : stderr, "%s%s\n",
        result.exitCode == zrv::srDone ? "" : "zrv-run: ", result.message.c_str());
    return result.exitCode;
}

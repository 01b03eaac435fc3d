// The demo client shell. Usage:
//   zrv-shell [--module PATH] [--open] [--jobs] [--screenshot FILE] [--quit-after MS]
//             [--run-mode N] [--set NAME=VALUE ...]
// --open opens the report window at once; --screenshot saves a picture of the report window
// (after it has been shown) and implies --open; --quit-after ends the program after MS ms.
// --run-mode and --set hand the opened window run parameters as the host does: the run mode
// (1 or 2 confirm at once, 2 without informational boxes; 3 report design and 4 direct query,
// after which the window closes) and a control list of name=value pairs. After a run of mode 3
// or 4 the shell logs the report files the run produced and quits.
// --jobs shows the user's report jobs (the shell runs the in-process server's jobs).
// The user signs in first, with the application server of the client profile: a dialog asks,
// prefilled with the demo installation's credentials; with ZRV_USER and ZRV_PASSWORD set the
// shell signs in with them without asking (and ends when they are refused).

#include "ReportOutputs.h"
#include "RunParams.h"
#include "ShellWindow.h"
#include "SignInDialog.h"

#include "HostStandIn.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyle>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The installation's font mapping (the families the forms name, drawn in installed faces),
    // unless the user chose a configuration of their own.
    const std::string fonts = zrv::ExecutableFolder() + "fonts.conf";
    if (!std::getenv("FONTCONFIG_FILE") && ::access(fonts.c_str(), R_OK) == 0)
        setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
    // One style for the shell and the module's windows, whatever the desktop prefers: Fusion
    // with its standard palette, close to the classic button face the forms were drawn for,
    // and with a visible focus frame on every kind of control.
    QApplication::setStyle("Fusion");
    QApplication app(argc, argv);
    QApplication::setApplicationName("zrv-shell");
    QApplication::setPalette(QApplication::style()->standardPalette());

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption moduleOpt("module", "The module library.", "path",
        QString::fromStdString(zrv::ExecutableFolder() + "KVSR58C.so"));
    QCommandLineOption openOpt("open", "Open the report window at once.");
    QCommandLineOption shotOpt("screenshot", "Save the report window as PNG.", "file");
    QCommandLineOption quitOpt("quit-after", "Quit after this many milliseconds.", "ms");
    QCommandLineOption modeOpt("run-mode", "Run parameters: the run mode.", "n");
    QCommandLineOption setOpt("set", "Run parameters: a control and its value.", "name=value");
    QCommandLineOption jobsOpt("jobs", "Show the user's report jobs at once.");
    parser.addOptions({ moduleOpt, openOpt, shotOpt, quitOpt, modeOpt, setOpt, jobsOpt });
    parser.process(app);

    // The host object comes from the stand-in linked into this shell, unless the installation
    // names a host library of its own.
    if (!zrv::MachineRegistry::KeyExists(std::string("Software\\Classes\\") + zrv::kHostProgId))
        zrv::RegisterHostStandIn();

    zrv::TClientSignIn signedIn;
    std::string user;
    const auto demo = zrv::DemoCredentials();
    const char* envPassword = std::getenv("ZRV_PASSWORD");
    const char* envUser = std::getenv("ZRV_USER");
    if (demo && envUser && *envUser && envPassword && *envPassword) {
        user = demo->user;
        signedIn = zrv::SignInWithProfile(demo->user, demo->password);
        if (!signedIn.ok) {
            std::fprintf(stderr, "zrv-shell: cannot sign in as %s: %s\n", user.c_str(),
                signedIn.message.c_str());
            return 1;
        }
    } else {
        zrv::SignInDialog dialog(demo);
        if (dialog.exec() != QDialog::Accepted)
            return 1;
        user = dialog.User();
        signedIn = dialog.Result();
    }

    zrv::ShellWindow shell;
    shell.SignedIn(user, signedIn);
    shell.show();
    if (parser.isSet(jobsOpt))
        shell.ShowJobs();
    if (!shell.LoadModule(parser.value(moduleOpt).toStdString()))
        return parser.isSet(shotOpt) ? 1 : app.exec();

    int exitCode = 0;
    if (parser.isSet(openOpt) || parser.isSet(shotOpt)) {
        if (!shell.OpenModule() && parser.isSet(shotOpt))
            return 1;
    }
    if (parser.isSet(modeOpt) || parser.isSet(setOpt)) {
        std::vector<std::string> pairs;
        for (const QString& pair : parser.values(setOpt))
            pairs.push_back(pair.toStdString());
        const int mode = parser.value(modeOpt).toInt();
        const auto started = std::filesystem::file_time_type::clock::now();
        shell.ApplyParams(zrv::RunParamsFromArgs(mode, pairs));
        if (mode == 3 || mode == 4) {
            // The window ran the report and closes itself: say where the report went.
            const std::string root = zrv::ReportOutputRoot();
            const auto outputs = zrv::ReportOutputsSince(root, started);
            for (const std::string& file : outputs)
                shell.Log(QStringLiteral("report output: %1").arg(QString::fromStdString(file)));
            if (outputs.empty()) {
                shell.Log(
                    QStringLiteral("no report output under %1 (a run needs control values, --set; "
                                   "otherwise the window said why)")
                        .arg(QString::fromStdString(root)));
                exitCode = 1;
            }
            if (!parser.isSet(shotOpt))
                QTimer::singleShot(0, &shell, [&shell] { shell.close(); });
        }
    }
    if (parser.isSet(shotOpt)) {
        const QString file = parser.value(shotOpt);
        // Let the window settle (show, focus, language texts) before taking the picture.
        QTimer::singleShot(800, &app, [&shell, &exitCode, file] {
            QWidget* w = shell.ModuleWindow();
            if (!w || !w->grab().save(file, "PNG")) {
                shell.Log("no report window to take a picture of");
                exitCode = 1;
            } else {
                shell.Log("screenshot saved to " + file);
            }
            // Closing the shell's window closes the module's and unloads it; with the last
            // window gone the application quits.
            shell.close();
        });
    }
    if (parser.isSet(quitOpt))
        QTimer::singleShot(parser.value(quitOpt).toInt(), &shell, [&shell] { shell.close(); });
    const int rc = app.exec();
    return exitCode ? exitCode : rc;
}

#pragma once
// The demo client shell: a small main window that lists the report module, opens it with a
// context through its controller, and logs every event the controller raises. The module is
// loaded when a window of it is opened and unloaded when that window is gone. The shell's process
// also hosts the in-process application server, so it runs the server's jobs (unless
// ZRV_JOB_RUNNER is "0") and shows the user's jobs.

#include "ClientSignIn.h"
#include "module/DLLBaseCtrller.h"

#include <QMainWindow>
#include <memory>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace zrv {

class Library;
class JobsWindow;
class TJobRunner;

class ShellWindow : public QMainWindow {
public:
    explicit ShellWindow(QWidget* parent = nullptr);
    ~ShellWindow() override;

    // Loads the module library; false (and the log says why) when it cannot. OpenModule loads
    // it again from the same path after it was unloaded.
    bool LoadModule(const std::string& libraryPath);
    bool ModuleLoaded() const { return getController_ != nullptr; }
    // Opens the module window with the context of the form fields and shows it.
    bool OpenModule();
    // Hands the open window run parameters through the controller; false when refused.
    bool ApplyParams(Variant params);
    // The module's window, once open (nullptr otherwise).
    QWidget* ModuleWindow() const;
    void Log(const QString& line);
    // Shows the jobs of the user in the context fields, as the application server of the
    // sign-in answers them.
    JobsWindow* ShowJobs();
    // The user signed in: the context's user becomes theirs (no longer to be edited), and the
    // session's ticket (empty for the server inside this process) goes to the host object,
    // where the module's window finds it when it connects.
    void SignedIn(const std::string& user, const TClientSignIn& signedIn);

protected:
    // The module's window goes with the shell's.
    void closeEvent(QCloseEvent* event) override;

private:
    // Frees a controller whose window is gone and unloads the library when no controller is
    // left. Called from the event loop, never from inside the module's own call.
    void ReleaseModule();

    std::string modulePath_;
    std::unique_ptr<Library> library_;
    GetControllerFn getController_ = nullptr;
    std::unique_ptr<TDLLBaseController> controller_;
    Variant host_;
    QLineEdit* user_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* database_ = nullptr;
    QListWidget* modules_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    std::unique_ptr<TJobRunner> runner_;
    TClientSignIn signedIn_;
    JobsWindow* jobs_ = nullptr;
};

} // namespace zrv

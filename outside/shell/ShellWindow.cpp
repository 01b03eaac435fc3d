/*
 * Runs the demo shell's main window: a form for the context's user, company and database, a list
 * holding the one report module, buttons to open it and to show jobs, and a log of timestamped
 * lines. The constructor may start the in-process job runner and creates the host object. Opening
 * loads the module library on demand, takes a controller from its GetController export, opens it
 * with a context array and logs its events. ReleaseModule drops the controller once its window is
 * gone and only then unloads the library, so the library always outlives the controller.
 */
#include "ShellWindow.h"

#include "JobServices.h"
#include "JobsWindow.h"

#include "platform/Automation.h"
#include "platform/Clock.h"
#include "platform/Library.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace zrv {

namespace {

    // Maps the controller's event codes to the words in the log; any other code reads "event".
    QString EventName(int32_t code)
    {
        switch (code) {
        case ceCreated:
            return "created";
        case ceShown:
            return "shown";
        case ceHidden:
            return "hidden";
        case ceDestroyed:
            return "destroyed";
        default:
            return "event";
        }
    }

} // namespace

ShellWindow::ShellWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("ERP 客户端 - 演示外壳"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* form = new QFormLayout;
    user_ = new QLineEdit(QStringLiteral("DS"), central);
    company_ = new QLineEdit(QStringLiteral("DEMO"), central);
    database_ = new QLineEdit(QStringLiteral("DEMO"), central);
    form->addRow(QStringLiteral("用户"), user_);
    form->addRow(QStringLiteral("公司"), company_);
    form->addRow(QStringLiteral("数据库"), database_);
    layout->addLayout(form);

    modules_ = new QListWidget(central);
    modules_->addItem(QStringLiteral("KVSR58 采购进退货明细表"));
    modules_->setCurrentRow(0);
    layout->addWidget(new QLabel(QStringLiteral("报表模块"), central));
    layout->addWidget(modules_);

    auto* open = new QPushButton(QStringLiteral("打开(&O)"), central);
    layout->addWidget(open);
    connect(open, &QPushButton::clicked, this, [this] { OpenModule(); });
    connect(modules_, &QListWidget::itemActivated, this, [this] { OpenModule(); });
    auto* jobs = new QPushButton(QStringLiteral("我的工作(&J)"), central);
    layout->addWidget(jobs);
    connect(jobs, &QPushButton::clicked, this, [this] { ShowJobs(); });

    log_ = new QPlainTextEdit(central);
    log_->setReadOnly(true);
    layout->addWidget(new QLabel(QStringLiteral("控制器事件"), central));
    layout->addWidget(log_);
    setCentralWidget(central);
    resize(420, 460);
    // The demo installation names the portal stand-in it started.
    if (const char* portal = std::getenv("ZRV_PORTAL_ADDRESS"); portal && *portal)
        statusBar()->addWidget(
            new QLabel(QStringLiteral("门户服务: %1").arg(QString::fromUtf8(portal)), this));

    // The runner starts when ZRV_JOB_RUNNER is unset or has any value but exactly "0". A runner
    // that cannot be built or started is only logged, and runner_ stays empty.
    if (const char* run = std::getenv("ZRV_JOB_RUNNER"); !run || std::string(run) != "0") {
        try {
            TJobRunnerOptions options = DefaultJobRunnerOptions(ReportStore::DefaultPath());
            // The runner's own lines are discarded; only its start or failure reaches this log.
            options.log = [](const std::string&) {};
            runner_ = std::make_unique<TJobRunner>(std::move(options));
            runner_->Start();
            Log(QStringLiteral("jobs of the in-process server run here"));
        } catch (const std::exception& e) {
            Log(QStringLiteral("jobs are not run: %1").arg(e.what()));
        }
    }

    try {
        // On failure host_ stays an empty Variant: the controller is then handed that as
        // HostObject, and SignedIn finds no dispatch to give the ticket to.
        host_ = Variant(CreateObject("HalvorWorkCenter.Manager"));
        Log("host object ready");
    } catch (const std::exception& e) {
        Log(QStringLiteral("host object unavailable: %1").arg(e.what()));
    }
}

ShellWindow::~ShellWindow()
{
    // The controller closes its window first, while the library is still loaded.
    controller_.reset();
    ReleaseModule();
}

void ShellWindow::closeEvent(QCloseEvent* event)
{
    // Same order as the destructor, so the module's window closes and the library is unloaded with
    // the shell's window; the destructor then finds nothing left to release.
    controller_.reset();
    ReleaseModule();
    QMainWindow::closeEvent(event);
}

void ShellWindow::ReleaseModule()
{
    // A controller whose window already closed is dropped first; while a live controller remains,
    // or no library is loaded, nothing is unloaded.
    if (controller_ && controller_->IsClosed())
        controller_.reset();
    if (controller_ || !library_)
        return;
    // Cleared before the library goes, so ModuleLoaded turns false and OpenModule loads again from
    // modulePath_.
    getController_ = nullptr;
    library_.reset();
    Log(QStringLiteral("unloaded %1").arg(modulePath_.c_str()));
}

JobsWindow* ShellWindow::ShowJobs()
{
    // Built once, on the first call, and kept as a child of the shell. The lambda copies signedIn_
    // as it is now, so a later SignedIn does not change the session the jobs window uses.
    if (!jobs_) {
        const std::string database = ReportStore::DefaultPath();
        jobs_ = new JobsWindow([signedIn = signedIn_] { return OpenAppServer(signedIn); },
            DefaultNotifierOptions(database).demoDatabasePath, this);
        // Centred on the screen the shell is on, and never larger than it.
        if (const QScreen* screen = this->screen()) {
            const QRect free = screen->availableGeometry();
            // At most 95% of the free screen area: on a 1920x1080 area the window is bounded to
            // 1824x1026.
            jobs_->resize(jobs_->size().boundedTo(free.size() * 0.95));
            jobs_->move(free.center() - QPoint(jobs_->width() / 2, jobs_->height() / 2));
        }
    }
    // The user is taken from the form field again on every call.
    jobs_->SetUser(user_->text().toStdString());
    jobs_->show();
    jobs_->raise();
    return jobs_;
}

void ShellWindow::Log(const QString& line)
{
    // Stamped from ClockNow as hours to milliseconds, e.g. "09:05:03.120 loaded …"; the same line
    // also goes to stderr.
    const QString stamped
        = QDateTime::fromMSecsSinceEpoch(
              std::chrono::duration_cast<std::chrono::milliseconds>(ClockNow().time_since_epoch())
                  .count())
              .toString("hh:mm:ss.zzz ")
        + line;
    log_->appendPlainText(stamped);
    fprintf(stderr, "shell: %s\n", stamped.toUtf8().constData());
}

bool ShellWindow::LoadModule(const std::string& libraryPath)
{
    // Recorded before the attempt, so a failed path is still the one OpenModule retries.
    modulePath_ = libraryPath;
    std::string error;
    library_ = Library::Load(libraryPath, &error);
    if (!library_) {
        Log(QStringLiteral("cannot load %1: %2").arg(libraryPath.c_str(), error.c_str()));
        return false;
    }
    getController_ = library_->Function<GetControllerFn>("GetController");
    if (!getController_) {
        Log(QStringLiteral("%1 exports no GetController").arg(libraryPath.c_str()));
        // A library without GetController is unloaded at once, leaving both library_ and
        // getController_ empty.
        library_.reset();
        return false;
    }
    Log(QStringLiteral("loaded %1").arg(library_->Path().c_str()));
    return true;
}

bool ShellWindow::OpenModule()
{
    // Only one controller at a time: an open window is shown again instead of opening another.
    if (controller_ && !controller_->IsClosed()) {
        controller_->SetVisible(true);
        return true;
    }
    if (!getController_ && (modulePath_.empty() || !LoadModule(modulePath_)))
        return false;
    // controller_ owns what GetController returned; a null result is released at once below.
    controller_.reset(getController_());
    if (!controller_) {
        Log(QStringLiteral("the module made no controller"));
        ReleaseModule();
        return false;
    }
    controller_->HostObject = host_;
    // Runs inside the module's call; each event is logged with its code and name, and the
    // destroyed event also with the window's result code and value.
    controller_->OnEvent = [this](int32_t code, TDLLBaseController* sender) {
        QString line = QStringLiteral("event %1 (%2)").arg(code).arg(EventName(code));
        if (code == ceDestroyed) {
            line += QStringLiteral(": result %1 %2")
                        .arg(sender->ResultCode)
                        .arg(QString::fromStdString(sender->ResultValue.Debug()));
            // The module is still on the stack: let go of it once the event loop has it back.
            QTimer::singleShot(0, this, [this] { ReleaseModule(); });
        }
        Log(line);
    };
    // The context is five values in order: user, company, database, the shell window's id as an
    // integer, and an empty fifth.
    Variant context = Variant::ArrayOf({ Variant(user_->text().toStdString()),
        Variant(company_->text().toStdString()), Variant(database_->text().toStdString()),
        Variant(static_cast<int64_t>(winId())), Variant() });
    const int32_t result = controller_->Open(context);
    Log(QStringLiteral("Open returned %1").arg(result));
    if (result != 0) {
        // A refused context: the window is not wanted, whether or not it would close itself.
        controller_->CloseWindow();
        ReleaseModule();
        return false;
    }
    Variant info;
    // A failing GetInfo is not fatal; the window is shown either way.
    if (controller_->GetInfo(info) == 0)
        Log(QStringLiteral("window: %1").arg(QString::fromStdString(info.Debug())));
    controller_->SetVisible(true);
    return true;
}

bool ShellWindow::ApplyParams(Variant params)
{
    // Refused with no open window; otherwise true only when the controller returns 0.
    if (!controller_ || controller_->IsClosed())
        return false;
    const int32_t result = controller_->ApplyParams(params);
    Log(QStringLiteral("ApplyParams returned %1").arg(result));
    return result == 0;
}

void ShellWindow::SignedIn(const std::string& user, const TClientSignIn& signedIn)
{
    // Kept for ShowJobs, whose window connects with this session.
    signedIn_ = signedIn;
    const std::string& ticket = signedIn.ticket;
    user_->setText(QString::fromStdString(user));
    user_->setReadOnly(true);
    if (const DispatchPtr host = host_.ToDispatch()) {
        try {
            // The ticket goes as a wide string; a host object that rejects the property only costs
            // a log line.
            host->Put("SessionTicket", Variant::Wide(ticket));
        } catch (const std::exception& e) {
            Log(QStringLiteral("the host object takes no session ticket: %1").arg(e.what()));
        }
    }
    Log(QStringLiteral("signed in as %1").arg(QString::fromStdString(user)));
}

QWidget* ShellWindow::ModuleWindow() const
{
    if (!controller_ || controller_->IsClosed())
        return nullptr;
    // The controller's handle is looked up as a widget of this process; a handle that is not one
    // gives nullptr.
    return QWidget::find(static_cast<WId>(controller_->GetHandle()));
}

} // namespace zrv

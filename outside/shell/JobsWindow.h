#pragma once
// The user's report jobs as the application server keeps them: status and next run of each job,
// the history of the selected job's runs with their outputs (a double click opens an output with
// the desktop's viewer), the notifications each run sent, and the messages the user received.
// It asks the application server for the jobs (GetJobs, GetJobHistory) and reads the messages
// from the host's database, refreshing itself every few seconds.

#include "platform/Automation.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QTableWidget;

namespace zrv {

class JobsWindow : public QWidget {
public:
    // `openServer` gives the signed-in user's application server object when the window first
    // needs it, and again after a call failed (raising AutomationError when it cannot).
    using ServerOpener = std::function<DispatchPtr()>;
    JobsWindow(ServerOpener openServer, std::string demoDatabasePath, QWidget* parent = nullptr);
    ~JobsWindow() override;

    void SetUser(const std::string& user);
    void Refresh();
    // The job shown in the history, "" when none.
    std::string SelectedJob() const;

private:
    void ShowHistory();
    void ShowMessages();
    // Calls a member of the server, opening it first when needed; a failed call drops the
    // object, so the next refresh opens a new one. Raises AutomationError.
    Variant CallServer(const std::string& member, const Variant& argument);

    ServerOpener openServer_;
    DispatchPtr server_;
    std::string demoDatabasePath_;
    std::string user_;
    QLabel* status_ = nullptr;
    QTableWidget* jobs_ = nullptr;
    QTableWidget* runs_ = nullptr;
    QTableWidget* notes_ = nullptr;
    QTableWidget* messages_ = nullptr;
};

} // namespace zrv

#pragma once
// The user's report jobs as the application server keeps them: status and next run of each job,
// the history of the selected job's runs with their outputs (a double click opens an output with
// the desktop's viewer), the notifications each run sent, and the messages the user received.
// It reads the server database and the demo database, refreshing itself every few seconds.

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QTableWidget;

namespace zrv {

class JobStore;

class JobsWindow : public QWidget {
public:
    JobsWindow(std::string databasePath, std::string demoDatabasePath, QWidget* parent = nullptr);
    ~JobsWindow() override;

    void SetUser(const std::string& user);
    void Refresh();
    // The job shown in the history, "" when none.
    std::string SelectedJob() const;

private:
    void ShowHistory();
    void ShowMessages();

    std::string databasePath_;
    std::string demoDatabasePath_;
    std::string user_;
    std::unique_ptr<JobStore> store_;
    QLabel* status_ = nullptr;
    QTableWidget* jobs_ = nullptr;
    QTableWidget* runs_ = nullptr;
    QTableWidget* notes_ = nullptr;
    QTableWidget* messages_ = nullptr;
};

} // namespace zrv

// The shell's jobs window shows what the application server answers for the user (GetJobs,
// GetJobHistory) and opens the server again after a call failed.

#include "JobsWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

#include <vector>

namespace zrv::test {
namespace {

    QApplication& App()
    {
        static int argc = 1;
        static char name[] = "test_shell";
        static char* argv[] = { name, nullptr };
        // Builds a QApplication on the first call only if none exists, and always hands back the
        // one qApp names. The argc and argv are static because QApplication needs them to stay
        // valid for its whole life. The `app` static is never read; it exists only so the
        // construction runs once.
        static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
        static_cast<void>(app);
        return *qApp;
    }

    Variant W(const char* text) { return Variant::Wide(text); }

    // A server that answers from the test's rows and records the calls; `fail` makes the next
    // call fail as a broken connection does.
    class TFakeJobsServer : public Dispatch {
    public:
        // Each call is logged as the member name with its first argument in brackets. For example,
        // GetJobs with "DS" gives "GetJobs(DS)". The tests compare these strings to check which
        // calls the window made, in what order and with what arguments.
        Variant Invoke(const std::string& member, InvokeKind, std::span<Variant> args) override
        {
            calls.push_back(member + "(" + (args.empty() ? "" : args[0].ToString()) + ")");
            // `fail` is cleared before the throw, so only the one next call fails and every later
            // call gets the rows again.
            if (fail) {
                fail = false;
                throw AutomationError("the connection is closed");
            }
            // Any member other than GetJobs gets the history answer, so GetJobHistory needs no
            // branch of its own.
            if (member == "GetJobs")
                return jobs;
            return history;
        }
        std::vector<std::string> calls;
        bool fail = false;
        Variant jobs, history;
    };

    // Hands out `server`, counting how often the window opened it.
    JobsWindow::ServerOpener Opener(const std::shared_ptr<TFakeJobsServer>& server, int& opened)
    {
        // `opened` is captured by reference, so the test's counter must outlive the window that
        // keeps this opener.
        return [server, &opened] {
            ++opened;
            return server;
        };
    }

    std::string Cell(const QTableWidget* t, int row, int column)
    {
        const QTableWidgetItem* item = t->item(row, column);
        return item ? item->text().toStdString() : "<none>";
    }

    const QTableWidget* Table(const JobsWindow& w, const char* name)
    {
        const auto* table = w.findChild<QTableWidget*>(name);
        EXPECT_TRUE(table) << name;
        return table;
    }
    std::string Status(const JobsWindow& w)
    {
        const auto* status = w.findChild<QLabel*>("status");
        return status ? status->text().toStdString() : "<no status>";
    }

} // namespace

TEST(JobsWindow, ShowsTheJobsAndTheSelectedJobsHistoryTheServerAnswers)
{
    App();
    auto server = std::make_shared<TFakeJobsServer>();
    // Each inner array is one job row in the column order the window reads. The window shows the
    // code "0" as 周期 and "1" as 实时. The second row has an empty next-run time, and the window
    // shows it as 立即.
    server->jobs = Variant::ArrayOf({
        Variant::ArrayOf({ W("20240520000002"), W("KVSR58"), W("0"), W("r"), W(""), W("W"),
            W("2024-06-03 08:30:00"), W("第 2 次"), W("2024-05-20 08:00:00"), Variant(1),
            W("2024-05-20 08:30:00"), W("2024-05-20 08:30:05"), W("D"), W("/out/a.pdf"), W("") }),
        Variant::ArrayOf({ W("20240520000001"), W("KVSR58"), W("1"), W(""), W(""), W("W"), W(""),
            W(""), W("2024-05-20 07:00:00"), Variant(0), W(""), W(""), W(""), W(""), W("") }),
    });
    // The history reply is a pair. The first array holds the selected job's runs and the second
    // its notices; they fill the runs and notes tables.
    server->history = Variant::ArrayOf({
        Variant::ArrayOf({ Variant::ArrayOf({ Variant(1), Variant(2), W("2024-05-20 08:30:00"),
            W("2024-05-20 08:31:00"), W("2024-05-20 08:31:05"), W("D"),
            W("/out/J/a.pdf;/out/J/a.xlsx"), W(""), W("接手") }) }),
        Variant::ArrayOf({ Variant::ArrayOf({ Variant(1), W("MAIL"), W("DS"), W("ds@example.test"),
            W("Y"), W(""), W("2024-05-20 08:31:06") }) }),
    });
    int opened = 0;
    JobsWindow window(Opener(server, opened), "/nonexistent/demo.db");
    window.SetUser("DS");

    // SetUser alone opens the server once. It asks for the user's jobs, then for the history of
    // the first row, which becomes the selected job.
    EXPECT_EQ(opened, 1);
    ASSERT_GE(server->calls.size(), 2u);
    EXPECT_EQ(server->calls[0], "GetJobs(DS)");
    EXPECT_EQ(server->calls[1], "GetJobHistory(20240520000002)");
    const QTableWidget* jobs = Table(window, "jobs");
    ASSERT_EQ(jobs->rowCount(), 2);
    EXPECT_EQ(Cell(jobs, 0, 2), "周期");
    EXPECT_EQ(Cell(jobs, 0, 3), "等候下次运行");
    EXPECT_EQ(Cell(jobs, 0, 4), "2024-06-03 08:30:00");
    EXPECT_EQ(Cell(jobs, 1, 2), "实时");
    EXPECT_EQ(Cell(jobs, 1, 4), "立即");
    EXPECT_EQ(window.SelectedJob(), "20240520000002");

    const QTableWidget* runs = Table(window, "runs");
    ASSERT_EQ(runs->rowCount(), 1);
    EXPECT_EQ(Cell(runs, 0, 0), "1（重跑）");
    EXPECT_EQ(Cell(runs, 0, 4), "完成");
    // Outputs split on ';' show only their file names. The full paths, joined as the server sent
    // them, stay in the item's UserRole data.
    EXPECT_EQ(Cell(runs, 0, 5), "a.pdf; a.xlsx");
    EXPECT_EQ(runs->item(0, 5)->data(Qt::UserRole).toString().toStdString(),
        "/out/J/a.pdf;/out/J/a.xlsx");
    const QTableWidget* notes = Table(window, "notes");
    ASSERT_EQ(notes->rowCount(), 1);
    EXPECT_EQ(Cell(notes, 0, 1), "邮件");
    EXPECT_EQ(Cell(notes, 0, 4), "已发");
}

TEST(JobsWindow, AFailedCallIsShownAndTheNextRefreshOpensTheServerAgain)
{
    App();
    auto server = std::make_shared<TFakeJobsServer>();
    server->jobs = Variant::ArrayOf(std::vector<Variant> {});
    server->history = Variant::ArrayOf(
        { Variant::ArrayOf(std::vector<Variant> {}), Variant::ArrayOf(std::vector<Variant> {}) });
    // Only the first Invoke fails, which is GetJobs during SetUser. The status then shows the
    // error text after the window's fixed prefix.
    server->fail = true;
    int opened = 0;
    JobsWindow window(Opener(server, opened), "/nonexistent/demo.db");
    window.SetUser("DS");
    EXPECT_EQ(Status(window), "无法读取工作：the connection is closed");

    window.Refresh();
    // The refresh after the failure opens the server a second time rather than reusing the old
    // one. The empty job list then shows a count of 0.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(Status(window), "用户 DS 的工作：0 个");

    // A server that cannot be opened at all says why.
    JobsWindow unreachable(
        []() -> DispatchPtr { throw AutomationError("连接被拒绝"); }, "/nonexistent/demo.db");
    // Here the opener itself throws. The window catches this and shows the message with the same
    // prefix as a failed call.
    unreachable.SetUser("DS");
    EXPECT_EQ(Status(unreachable), "无法读取工作：连接被拒绝");
}

} // namespace zrv::test

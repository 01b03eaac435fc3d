/*
 * Builds a window of four tables, fed by the application server and a local SQLite file. Refresh
 * is the hub: the refresh button, the three-second timer and SetUser all call it. It asks GetJobs
 * for the user's jobs, refills the jobs table while keeping the selected job, and then calls
 * ShowHistory and ShowMessages. ShowHistory asks GetJobHistory for that job's runs and
 * notifications, and ShowMessages reads the user's messages from the database. CallServer keeps
 * the server object between calls and drops it on any failure. The runs table keeps each run's
 * full output paths in its cells for the double click and the context menu.
 */
#include "JobsWindow.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>

namespace zrv {

namespace {

    QString Q(const std::string& text) { return QString::fromStdString(text); }

    // Every table is read-only with single whole-row selection; the last column stretches, which
    // lets FitColumns skip it.
    QTableWidget* Table(const QStringList& headers, QWidget* parent)
    {
        auto* t = new QTableWidget(0, headers.size(), parent);
        t->setHorizontalHeaderLabels(headers);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->verticalHeader()->setVisible(false);
        t->horizontalHeader()->setStretchLastSection(true);
        return t;
    }

    // Columns grow to what they hold and never shrink back: a selection or a refresh that
    // empties a table leaves the columns where the reader had them.
    void FitColumns(QTableWidget* t)
    {
        QHeaderView* header = t->horizontalHeader();
        const QFontMetrics fm(t->font());
        for (int c = 0; c < t->columnCount(); ++c) {
            if (c == t->columnCount() - 1 && header->stretchLastSection())
                break;
            // Starting from the current width keeps a column from narrowing below what the reader
            // set. Each cell adds 16 pixels of padding to its text width, and the cap means a
            // 600-pixel text gives a 420-pixel column.
            int wanted = std::max(header->sectionSize(c), header->sectionSizeHint(c));
            for (int r = 0; r < t->rowCount(); ++r)
                if (const QTableWidgetItem* item = t->item(r, c))
                    wanted = std::max(wanted, fm.horizontalAdvance(item->text()) + 16);
            header->resizeSection(c, std::min(wanted, 420));
        }
    }

    void SetRow(QTableWidget* t, int row, const QStringList& cells)
    {
        // Items are replaced in place, so callers set the row count first to make every row index
        // exist.
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(row, c, new QTableWidgetItem(cells[c]));
    }

    // The answers of GetJobs and GetJobHistory (docs/protocol.md) as the window reads them.
    std::string At(const Variant& row, int i)
    {
        // A non-array row or an index past its end gives "", so a short answer row leaves its
        // later fields empty instead of failing.
        return row.IsArray() && i < static_cast<int>(row.Items().size())
            ? row.Items()[static_cast<size_t>(i)].ToString()
            : std::string();
    }
    // Only one-dimensional arrays count as lists. A scalar or a two-dimensional array reads as the
    // shared static empty vector, so the returned reference stays valid.
    const std::vector<Variant>& Elements(const Variant& v)
    {
        static const std::vector<Variant> none;
        return v.IsArray() && v.DimCount() == 1 ? v.Items() : none;
    }

    // Fields follow the item order of a GetJobs row; a row with fewer than eight items leaves the
    // rest empty.
    struct JobRow {
        std::string jobId, programme, mode, kind, status, state, nextRun, note;
        explicit JobRow(const Variant& v)
            : jobId(At(v, 0))
            , programme(At(v, 1))
            , mode(At(v, 2))
            , kind(At(v, 3))
            , status(At(v, 4))
            , state(At(v, 5))
            , nextRun(At(v, 6))
            , note(At(v, 7))
        {
        }
    };

    // Kind "r" is checked before mode, so it picks its label whatever the mode says. Modes "1" and
    // "2" each have a label, and any other mode gets the last one.
    QString ModeText(const JobRow& j)
    {
        if (j.kind == "r")
            return QStringLiteral("周期");
        if (j.mode == "1")
            return QStringLiteral("实时");
        if (j.mode == "2")
            return QStringLiteral("定时");
        return QStringLiteral("队列");
    }

    // Order decides: a running state wins over everything, and a held state or status wins over
    // the finished and failed statuses. The waiting text shows only when none of these apply, and
    // its wording depends on kind "r"; anything else gets the default text.
    QString StatusText(const JobRow& j)
    {
        if (j.state == "R")
            return QStringLiteral("运行中");
        if (j.state == "H" || j.status == "H")
            return QStringLiteral("已暂停");
        if (j.status == "D")
            return QStringLiteral("完成");
        if (j.status == "E")
            return QStringLiteral("失败");
        if (j.state == "W")
            return j.kind == "r" ? QStringLiteral("等候下次运行") : QStringLiteral("等候运行");
        return QStringLiteral("已登记");
    }

    QString ChannelText(const std::string& c)
    {
        if (c == "MSG")
            return QStringLiteral("消息");
        if (c == "SMS")
            return QStringLiteral("短信");
        if (c == "MAIL")
            return QStringLiteral("邮件");
        return Q(c);
    }

    // Any status other than D, E or I, including an empty one, shows as still running.
    QString RunStatus(const std::string& s)
    {
        if (s == "D")
            return QStringLiteral("完成");
        if (s == "E")
            return QStringLiteral("失败");
        if (s == "I")
            return QStringLiteral("中断");
        return QStringLiteral("运行中");
    }

} // namespace

JobsWindow::JobsWindow(ServerOpener openServer, std::string demoDatabasePath, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , openServer_(std::move(openServer))
    , demoDatabasePath_(std::move(demoDatabasePath))
{
    setWindowTitle(QStringLiteral("我的报表工作"));
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    layout->addWidget(status_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    jobs_ = Table({ QStringLiteral("工作号"), QStringLiteral("报表"), QStringLiteral("方式"),
                      QStringLiteral("状态"), QStringLiteral("下次运行"), QStringLiteral("说明") },
        splitter);
    auto* tabs = new QTabWidget(splitter);
    runs_ = Table({ QStringLiteral("次"), QStringLiteral("预定时间"), QStringLiteral("开始"),
                      QStringLiteral("结束"), QStringLiteral("结果"), QStringLiteral("输出"),
                      QStringLiteral("说明") },
        tabs);
    notes_ = Table({ QStringLiteral("次"), QStringLiteral("方式"), QStringLiteral("收件人"),
                       QStringLiteral("地址"), QStringLiteral("结果"), QStringLiteral("详情") },
        tabs);
    messages_
        = Table({ QStringLiteral("时间"), QStringLiteral("主题"), QStringLiteral("输出") }, tabs);
    jobs_->setObjectName("jobs");
    runs_->setObjectName("runs");
    notes_->setObjectName("notes");
    messages_->setObjectName("messages");
    status_->setObjectName("status");
    tabs->addTab(runs_, QStringLiteral("运行记录"));
    tabs->addTab(notes_, QStringLiteral("已发通知"));
    tabs->addTab(messages_, QStringLiteral("我的消息"));
    splitter->addWidget(jobs_);
    splitter->addWidget(tabs);
    layout->addWidget(splitter);
    auto* refresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
    layout->addWidget(refresh, 0, Qt::AlignRight);
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    // Every change of the jobs selection reloads the history of the newly selected job.
    connect(jobs_, &QTableWidget::itemSelectionChanged, this, [this] { ShowHistory(); });
    // An output opens with the desktop's viewer for its kind: a double click opens the printed
    // report, the context menu any of the run's files (the spreadsheet among them).
    auto outputs = [this](int row) {
        // Column 5's UserRole data holds the ';'-separated full paths stored by ShowHistory, while
        // its text shows only file names.
        const QTableWidgetItem* item = runs_->item(row, 5);
        return item ? item->data(Qt::UserRole).toString().split(';', Qt::SkipEmptyParts)
                    : QStringList();
    };
    auto open = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    connect(runs_, &QTableWidget::cellDoubleClicked, this, [outputs, open](int row, int) {
        const QStringList paths = outputs(row);
        if (paths.isEmpty())
            return;
        // The first path ending in ".pdf" opens, else the first path; e.g. "a.xls;b.pdf" opens
        // b.pdf. The test is case-sensitive.
        const auto pdf = std::find_if(paths.begin(), paths.end(),
            [](const QString& p) { return p.endsWith(QLatin1String(".pdf")); });
        open(pdf != paths.end() ? *pdf : paths.first());
    });
    runs_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(runs_, &QWidget::customContextMenuRequested, this, [this, outputs, open](QPoint at) {
        // A click outside any cell shows nothing, and a run without outputs leaves the menu empty,
        // so no menu appears.
        const QModelIndex index = runs_->indexAt(at);
        if (!index.isValid())
            return;
        QMenu menu(this);
        for (const QString& path : outputs(index.row()))
            menu.addAction(
                QStringLiteral("打开 %1").arg(path.section('/', -1)), [open, path] { open(path); });
        if (!menu.isEmpty())
            menu.exec(runs_->viewport()->mapToGlobal(at));
    });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Refresh(); });
    // Every three seconds the whole window reloads, including both server calls and the database
    // read.
    timer->start(3000);
    // Esc closes the window, as it does every window of the shell.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    resize(900, 560);
}

JobsWindow::~JobsWindow() = default;

void JobsWindow::SetUser(const std::string& user)
{
    user_ = user;
    Refresh();
}

std::string JobsWindow::SelectedJob() const
{
    const int row = jobs_->currentRow();
    // currentRow is -1 when no row is current, which gives "", and ShowHistory reads "" as no job.
    const QTableWidgetItem* item = row >= 0 ? jobs_->item(row, 0) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

Variant JobsWindow::CallServer(const std::string& member, const Variant& argument)
{
    try {
        // The opener is called only while no object is held; an empty opener leaves server_ null,
        // which then fails as no server.
        if (!server_)
            server_ = openServer_ ? openServer_() : nullptr;
        if (!server_)
            throw AutomationError("No application server");
        return server_->Call(member, { argument });
    } catch (const std::exception& e) {
        // Any std::exception, including the one thrown just above, drops the object and comes out
        // as AutomationError with the same text, so callers catch only that type.
        server_.reset();
        throw AutomationError(e.what());
    }
}

void JobsWindow::Refresh()
{
    std::vector<JobRow> rows;
    try {
        // On failure the tables keep their old rows and only the status line changes.
        const Variant answer = CallServer("GetJobs", Variant::Wide(user_));
        for (const Variant& v : Elements(answer))
            rows.emplace_back(v);
    } catch (const AutomationError& e) {
        status_->setText(QStringLiteral("无法读取工作：%1").arg(e.what()));
        return;
    }
    // The selected job is read before the rows are replaced and found again by its id. E.g. a
    // selected job now at row 3 is reselected at row 3; if it is gone, row 0 is selected.
    const std::string selected = SelectedJob();
    // Blocking signals stops the row rebuild and selectRow from each triggering ShowHistory; it is
    // called once at the end instead.
    const QSignalBlocker block(jobs_);
    jobs_->setRowCount(static_cast<int>(rows.size()));
    int select = rows.empty() ? -1 : 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const JobRow& j = rows[i];
        const bool waiting = j.state == "W";
        // The next-run cell is filled only for waiting jobs, with the immediate text when no time
        // is given.
        SetRow(jobs_, static_cast<int>(i),
            { Q(j.jobId), Q(j.programme), ModeText(j), StatusText(j),
                waiting ? (!j.nextRun.empty() ? Q(j.nextRun) : QStringLiteral("立即")) : QString(),
                Q(j.note) });
        if (j.jobId == selected)
            select = static_cast<int>(i);
    }
    FitColumns(jobs_);
    if (select >= 0)
        jobs_->selectRow(select);
    status_->setText(QStringLiteral("用户 %1 的工作：%2 个").arg(Q(user_)).arg(rows.size()));
    ShowHistory();
    ShowMessages();
}

void JobsWindow::ShowHistory()
{
    // Both tables are cleared first, so they stay empty when no job is selected or the call fails.
    runs_->setRowCount(0);
    notes_->setRowCount(0);
    const std::string job = SelectedJob();
    if (job.empty())
        return;
    Variant history;
    try {
        history = CallServer("GetJobHistory", Variant::Wide(job));
    } catch (const AutomationError& e) {
        status_->setText(QStringLiteral("无法读取运行记录：%1").arg(e.what()));
        return;
    }
    const auto& parts = Elements(history);
    // The answer is [runs, notifications]. A missing part reads as an empty list through Elements
    // of an empty Variant.
    const auto& runs = parts.size() > 0 ? Elements(parts[0]) : Elements(Variant());
    const auto& notes = parts.size() > 1 ? Elements(parts[1]) : Elements(Variant());
    // Run: [run number, attempt, due, started, ended, status, outputs, error, note].
    runs_->setRowCount(static_cast<int>(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i) {
        const Variant& r = runs[i];
        QString note = Q(At(r, 8));
        // An error leads the note, joined by a full-width semicolon when a note exists; e.g. error
        // "timeout" with note "retry" gives "timeout；retry".
        if (const std::string error = At(r, 7); !error.empty())
            note = Q(error) + (note.isEmpty() ? "" : QStringLiteral("；") + note);
        // The output by file name; the whole paths go with the cell.
        const QString output = Q(At(r, 6));
        QStringList names;
        for (const QString& path : output.split(';', Qt::SkipEmptyParts))
            names << path.section('/', -1);
        // An attempt other than "1" marks the run as repeated; an empty attempt does not.
        const bool again = At(r, 1) != "1" && !At(r, 1).empty();
        SetRow(runs_, static_cast<int>(i),
            { Q(At(r, 0)) + (again ? QStringLiteral("（重跑）") : ""), Q(At(r, 2)), Q(At(r, 3)),
                Q(At(r, 4)), RunStatus(At(r, 5)), names.join("; "), note });
        // The paths are set after SetRow so the item exists; the double click and context menu
        // read them back from this item.
        runs_->item(static_cast<int>(i), 5)->setData(Qt::UserRole, output);
        runs_->item(static_cast<int>(i), 5)->setToolTip(output);
    }
    FitColumns(runs_);
    // Notification: [run number, channel, recipient, address, status, detail, sent].
    notes_->setRowCount(static_cast<int>(notes.size()));
    for (size_t i = 0; i < notes.size(); ++i) {
        const Variant& n = notes[i];
        SetRow(notes_, static_cast<int>(i),
            { Q(At(n, 0)), ChannelText(At(n, 1)), Q(At(n, 2)), Q(At(n, 3)),
                At(n, 4) == "Y" ? QStringLiteral("已发") : QStringLiteral("未发"), Q(At(n, 5)) });
    }
    FitColumns(notes_);
}

void JobsWindow::ShowMessages()
{
    // Cleared before the open, so a missing or unreadable database leaves the table empty.
    messages_->setRowCount(0);
    sqlite3* db = nullptr;
    // sqlite3_close runs even when the open fails, because SQLite can return a handle on error;
    // closing null does nothing.
    if (sqlite3_open_v2(demoDatabasePath_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT CREATED, SUBJECT, LINK FROM USERMSG WHERE RECEIVER = ? ORDER BY ID DESC LIMIT "
            "200",
            -1, &s, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(s, 1, user_.c_str(), -1, SQLITE_TRANSIENT);
        int row = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Rows are added one at a time as results arrive, at most 200, newest ID first.
            messages_->setRowCount(row + 1);
            QStringList cells;
            for (int c = 0; c < 3; ++c)
                cells << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
            SetRow(messages_, row++, cells);
        }
        FitColumns(messages_);
    }
    // Reached on both paths; finalizing the null statement left by a failed prepare does nothing.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace zrv

#include "Kvsr58SvrController.h"

#include "HostDatabaseReader.h"
#include "HtmlReportWriter.h"
#include "PdfReportWriter.h"
#include "ReceiptQuery.h"
#include "ReportConditions.h"
#include "ReportOutput.h"
#include "XlsxReportWriter.h"

#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include <dlfcn.h>

namespace zrv {

namespace {

    namespace fs = std::filesystem;

    std::string Text(const Variant& v)
    {
        if (v.IsArray() || v.IsNull())
            return {};
        try {
            return v.ToString();
        } catch (const VariantError&) {
            return {};
        }
    }

    std::string Today()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        char buf[16];
        std::strftime(buf, sizeof buf, "%Y%m%d", &local);
        return buf;
    }

    bool WriteText(const fs::path& path, const std::string& text, std::string& error)
    {
        const fs::path part = path.string() + ".part";
        std::error_code ec;
        bool written = false;
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << text;
            out.close();
            written = !out.fail();
        }
        // A page cut off by a full disk is neither kept nor left lying about.
        if (!written) {
            fs::remove(part, ec);
            error = "无法写入报表文件 " + path.string();
            return false;
        }
        fs::rename(part, path, ec);
        if (ec) {
            fs::remove(part, ec);
            error = "无法写入报表文件 " + path.string() + "：" + ec.message();
            return false;
        }
        return true;
    }

    // Drawing text needs a GUI application object. A host without any Qt application (a plain
    // job runner) gets an offscreen one for the length of the run.
    class GuiScope {
    public:
        bool Enter(std::string& error)
        {
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                return true;
            if (QCoreApplication::instance()) {
                error = "生成 PDF 需要图形应用程序对象，当前进程只有非图形的 Qt 应用程序对象";
                return false;
            }
            // The application reads (and consumes) its arguments, and keeps referring to them:
            // they live with the scope, made afresh for each run.
            argc_ = 3;
            argv_ = { name_, platformFlag_, platform_, nullptr };
            app_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
            return true;
        }

    private:
        char name_[8] = "KVSR58S";
        char platformFlag_[10] = "-platform";
        char platform_[10] = "offscreen";
        int argc_ = 0;
        std::array<char*, 4> argv_ {};
        std::unique_ptr<QGuiApplication> app_;
    };

    bool Flag(const Variant& v)
    {
        try {
            return !v.IsArray() && !v.IsEmpty() && !v.IsNull() && v.ToInt() != 0;
        } catch (const VariantError&) {
            return false;
        }
    }

    // A person is in front of this process: it has its own widgets application on a real
    // display. The job runner (no application), zrv-run and tests (offscreen) are not.
    bool Interactive()
    {
        const auto* app = QCoreApplication::instance();
        if (!app || !app->inherits("QApplication"))
            return false;
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }

    // The queue manager's viewer program, installed beside this library.
    QString ViewerProgram()
    {
        Dl_info info {};
        if (dladdr(reinterpret_cast<void*>(&ViewerProgram), &info) && info.dli_fname) {
            const fs::path beside = fs::path(info.dli_fname).parent_path() / "zrv-reportviewer";
            std::error_code ec;
            if (fs::is_regular_file(beside, ec))
                return QString::fromStdString(beside.string());
        }
        return QStringLiteral("zrv-reportviewer");
    }

    // Opens the report in the viewer, a process of its own so that the window outlives this
    // library (the caller unloads it after the run). Empty when shown, else what to tell.
    std::string ShowReport(const fs::path& pdf)
    {
        if (QProcess::startDetached(ViewerProgram(), { QString::fromStdString(pdf.string()) }))
            return {};
        return "报表已生成：" + pdf.string() + "（无法打开报表检视器）";
    }

} // namespace

int TKvsr58SvrController::Version() const noexcept { return kSvrControllerVersion; }

std::string TKvsr58SvrController::Release() noexcept
{
    std::string last = std::move(lastError_);
    delete this;
    return last;
}

std::string TKvsr58SvrController::DatabasePath() { return HostDatabaseReader::DefaultPath(); }

bool TKvsr58SvrController::Run(const Variant& args, std::string& error) noexcept
{
    try {
        error.clear();
        notice_.clear();
        if (DoRun(args, error)) {
            // A report that could not be shown says where it is.
            lastError_ = std::move(notice_);
            return true;
        }
    } catch (const std::exception& e) {
        error = std::string("报表生成失败：") + e.what();
    } catch (...) {
        error = "报表生成失败：未知错误";
    }
    if (error.empty())
        error = "报表生成失败";
    error = std::string(kModule) + "S: " + error;
    try {
        lastError_ = error;
    } catch (...) {
    }
    return false;
}

bool TKvsr58SvrController::DoRun(const Variant& args, std::string& error)
{
    if (!args.IsArray() || args.DimCount() != 1 || args.Count() != 12) {
        error = "运行参数不正确：应为 12 个元素的数组，收到 " + args.Debug();
        return false;
    }
    const int low = args.LowBound();
    const std::string jobId = Trim(Text(args[low + 0]));
    const std::string extName = Trim(Text(args[low + 1]));
    const std::string company = Trim(Text(args[low + 2]));
    const std::string user = Trim(Text(args[low + 3]));
    const Variant& conditionArray = args[low + 5];
    const std::string kind = UpperCase(Trim(Text(args[low + 7])));
    const std::string j8 = Trim(Text(args[low + 8]));
    const bool directView = Flag(args[low + 10]);
    const std::string codePage = Trim(Text(args[low + 11]));
    if (kind != "R" && kind != "CR") {
        error = "运行参数不正确：报表种类应为 \"R\" 或 \"CR\"，收到 \"" + kind + "\"";
        return false;
    }
    if (SameText(jobId, "ERROR")) {
        error = "作业登记失败（作业编号为 ERROR），不产生报表";
        return false;
    }
    ReportConditions conditions;
    if (!ReportConditions::Decode(conditionArray, conditions, error))
        return false;

    const std::string dbPath = DatabasePath();
    std::error_code ec;
    if (!fs::is_regular_file(dbPath, ec)) {
        error = "找不到公司数据库 " + dbPath + "（由环境变量 ZRV_DEMO_DB 指定）";
        return false;
    }
    ReportModel model;
    try {
        const HostDatabaseReader db(dbPath);
        model = TReceiptQuery::Build(db, conditions, company, codePage, Today());
    } catch (const HostDatabaseError& e) {
        error = std::string("读取进退货资料失败：") + e.what();
        return false;
    }

    fs::path folder;
    try {
        folder = reportout::MakeJobFolder(reportout::OutputRoot(), jobId, user);
    } catch (const std::runtime_error& e) {
        error = std::string("无法建立报表输出文件夹 ") + e.what();
        return false;
    }
    const std::string name = reportout::ReportName(kModule, jobId, j8, extName);
    if (!reportout::IsSafeReportName(name)) {
        error = "报表名称不正确：" + name;
        return false;
    }
    const fs::path page = folder / (name + ".html");
    if (!WriteText(page, RenderReportHtml(model, kind == "R" ? name + ".xlsx" : ""), error))
        return false;
    if (kind == "CR")
        return true;
    // From here a failed run takes its page back: a report is its page and its PDF together.
    const bool show = directView && Interactive();
    GuiScope gui;
    if (!gui.Enter(error)) {
        fs::remove(page, ec);
        return false;
    }
    // The PDF and the spreadsheet are written under temporary names and take their own only
    // once both are whole.
    const fs::path pdf = folder / (name + ".pdf");
    const fs::path xlsx = folder / (name + ".xlsx");
    const std::string pdfPart = pdf.string() + ".part", xlsxPart = xlsx.string() + ".part";
    auto fail = [&] {
        for (const fs::path& p : { fs::path(pdfPart), fs::path(xlsxPart), page })
            fs::remove(p, ec);
        return false;
    };
    if (!WriteReportPdf(model, pdfPart, error) || !WriteReportXlsx(model, xlsxPart, error))
        return fail();
    fs::rename(pdfPart, pdf, ec);
    if (!ec)
        fs::rename(xlsxPart, xlsx, ec);
    if (ec) {
        error = "无法写入报表文件 " + pdf.string() + "：" + ec.message();
        fs::remove(pdf, ec);
        return fail();
    }
    if (show)
        notice_ = ShowReport(pdf);
    return true;
}

} // namespace zrv

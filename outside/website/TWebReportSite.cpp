#include "TWebReportSite.h"

#include "ReportOutput.h"
#include "platform/Markup.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace zrv {

namespace {

    std::string Page(const std::string& title, const std::string& text)
    {
        return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" + title
            + "</title></head><body><h1>" + title + "</h1><p>" + text + "</p></body></html>\n";
    }

    // The file `page` resolves to (every link followed) when it is a regular file inside the
    // folder `root` resolves to; nothing otherwise. A link inside the report folder that points
    // elsewhere (at /etc/passwd, say) is not served.
    std::optional<std::filesystem::path> InsideRoot(
        const std::string& root, const std::string& page)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base = fs::canonical(root, ec);
        if (ec)
            return std::nullopt;
        const fs::path file = fs::canonical(page, ec);
        if (ec || !fs::is_regular_file(file, ec))
            return std::nullopt;
        auto b = base.begin();
        auto f = file.begin();
        for (; b != base.end(); ++b, ++f)
            if (f == file.end() || *f != *b)
                return std::nullopt;
        if (f == file.end())
            return std::nullopt;
        return file;
    }

} // namespace

TWebReportSite::TWebReportSite(std::string root)
    : root_(std::move(root))
    , server_(std::make_unique<httplib::Server>())
{
    server_->Get(R"((/.*)?/Server/ReportView\.aspx)",
        [this](const httplib::Request& req, httplib::Response& res) {
            const std::string type = "text/html; charset=utf-8";
            if (!req.has_param("MainTable") || req.get_param_value("MainTable").empty()) {
                res.status = 400;
                res.set_content(Page("400 报表名称缺少", "地址中缺少 MainTable。"), type);
                return;
            }
            const std::string name = req.get_param_value("MainTable");
            const auto found = reportout::FindReportHtml(root_, name);
            const auto page = found ? InsideRoot(root_, *found) : std::nullopt;
            std::ifstream in;
            if (page)
                in.open(*page, std::ios::binary);
            if (!page || !in) {
                res.status = 404;
                res.set_content(
                    Page("404 找不到报表", "没有名为 " + EscapeMarkup(name) + " 的报表。"), type);
                return;
            }
            std::stringstream body;
            body << in.rdbuf();
            res.status = 200;
            res.set_content(body.str(), type);
        });
    // The spreadsheet the report's page links to, beside it.
    server_->Get(R"((/.*)?/Server/([A-Za-z0-9_-]+)\.xlsx)",
        [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[2];
            const auto file = reportout::FindReportFile(root_, name, ".xlsx");
            std::ifstream in;
            if (file)
                in.open(*file, std::ios::binary);
            if (!file || !in) {
                res.status = 404;
                res.set_content(Page("404 找不到报表", "没有名为 " + name + " 的电子表格。"),
                    "text/html; charset=utf-8");
                return;
            }
            std::stringstream body;
            body << in.rdbuf();
            res.status = 200;
            res.set_header("Content-Disposition", "attachment; filename=\"" + name + ".xlsx\"");
            res.set_content(
                body.str(), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        });
}

TWebReportSite::~TWebReportSite() { Stop(); }

int TWebReportSite::Bind(const std::string& host, int port)
{
    if (port == 0)
        return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
}

bool TWebReportSite::Serve() { return server_->listen_after_bind(); }

void TWebReportSite::Stop()
{
    if (server_)
        server_->stop();
}

bool TWebReportSite::IsRunning() const { return server_->is_running(); }

} // namespace zrv

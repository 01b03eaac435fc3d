/*
 * Turns a finished run's report into notification texts: a mail subject, plain and HTML bodies,
 * and a short form for channels with a length limit. ReadNotificationFacts first reads the
 * programme's title and the company's date order and separator from a SQLite database.
 * TNotificationText keeps those facts with the report, and each output method assembles the same
 * pieces (Title, Facts, Closing, Conditions, Outputs), so the forms agree. Stored times pass
 * through Stamp into the company's date format, and output paths become file addresses through
 * FileUrl.
 */
#include "NotificationText.h"

#include "lib/ConditionText.h"
#include "lib/JobSchedule.h"
#include "platform/CodePage.h"
#include "platform/Markup.h"
#include "platform/RunRequest.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>

namespace zrv {

namespace {

    // The framework's own date fields; the module's date ranges are recognised by their shape.
    const char* const kFrameworkDateFields[]
        = { "edPrintDate", "edDate", "meStartDate", "meEndDate" };

    // A path as a file address: every byte but letters, digits and "-._~/" percent-encoded.
    std::string FileUrl(const std::string& path)
    {
        std::string url = "file://";
        if (path.empty() || path[0] != '/')
            url += '/';
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
                url += static_cast<char>(c);
            } else {
                char buf[4];
                // Any other byte, including each byte of a multibyte character, becomes %XX in
                // upper-case hex. The 4-byte buffer holds those three characters and the
                // terminator.
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                url += buf;
            }
        }
        return url;
    }

    std::string FileName(const std::string& path)
    {
        // Only "/" counts as a separator; a path without one comes back whole.
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // At most n characters of UTF-8 text, never cutting one in two.
    std::string Characters(const std::string& text, size_t n)
    {
        size_t at = 0;
        for (size_t count = 0; at < text.size() && count < n; ++count) {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            // Steps one character at a time by lead byte. For example, "ab" followed by a
            // three-byte character with n = 2 stops after 2 bytes. The min below clamps a final
            // character that is cut short.
            at += c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        }
        return text.substr(0, std::min(at, text.size()));
    }

    size_t CharacterCount(const std::string& text)
    {
        size_t n = 0;
        for (unsigned char c : text)
            n += (c & 0xc0) != 0x80;
        return n;
    }

    std::string Setting(sqlite3* db, const char* sql, const std::vector<std::string>& params)
    {
        sqlite3_stmt* stmt = nullptr;
        std::string value;
        // A failure to prepare, no row or a NULL value all give "", which callers treat as not
        // set. Calling sqlite3_finalize on a null statement does nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            for (size_t i = 0; i < params.size(); ++i)
                sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                    static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                if (const auto* t = sqlite3_column_text(stmt, 0))
                    value = reinterpret_cast<const char*>(t);
        }
        sqlite3_finalize(stmt);
        return value;
    }

} // namespace

TNotificationFacts ReadNotificationFacts(
    const std::string& databasePath, const std::string& programme, const std::string& company)
{
    TNotificationFacts facts;
    if (databasePath.empty())
        return facts;
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed before
    // returning the default facts.
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return facts;
    }
    // Waits up to 2000 ms on a locked database before a read gives up.
    sqlite3_busy_timeout(db, 2000);
    facts.title
        = Trim(Setting(db, "SELECT MB002 FROM ADMMB WHERE UPPER(MB001) = UPPER(?)", { programme }));
    // The company's own setting wins over the one for every company.
    const char* const setting = "SELECT VALUE FROM SYSSET WHERE NAME = ? AND COMPANY IN (?, '*')"
                                " ORDER BY COMPANY = '*'";
    // COMPANY = '*' is false for the company's own row and true for the shared one, so the
    // company's row sorts first, and Setting takes the first row.
    const std::string order = Trim(Setting(db, setting, { "Sys001", company }));
    // Only a single digit from 1 to 5 is accepted; anything else keeps the default date order.
    if (order.size() == 1 && order[0] >= '1' && order[0] <= '5')
        facts.dateOrder = order[0] - '0';
    if (const std::string sep = Setting(db, setting, { "Sys002", company }); !sep.empty())
        facts.dateSeparator = sep;
    sqlite3_close(db);
    return facts;
}

TNotificationText::TNotificationText(const TRunReport& report, TNotificationFacts facts)
    : report_(report)
    , facts_(std::move(facts))
{
}

std::string TNotificationText::Title() const
{
    if (facts_.title.empty())
        return report_.job.programme;
    return facts_.title + "（" + report_.job.programme + "）";
}

// A stored time "yyyy-mm-dd hh:mm:ss" in the company's date order.
std::string TNotificationText::Stamp(const std::string& text) const
{
    TRunStamp stamp = 0;
    // Text that is not a stored stamp is shown unchanged.
    if (!StampFromText(text, stamp))
        return text;
    TReadableOptions options;
    options.dateOrder = facts_.dateOrder;
    options.dateSeparator = facts_.dateSeparator;
    return TConditionReader(options).Date(StampDate(stamp), true);
}

std::string TNotificationText::RunTime() const
{
    const std::string started = Stamp(report_.run.started);
    if (report_.run.ended.empty() || report_.run.ended == report_.run.started)
        return started;
    std::string ended = Stamp(report_.run.ended);
    // On the same day the end says only its time.
    if (report_.run.ended.substr(0, 10) == report_.run.started.substr(0, 10) && ended.size() > 8)
        ended = ended.substr(ended.size() - 8);
    return started + " 至 " + ended;
}

std::string TNotificationText::Reason() const
{
    if (report_.succeeded)
        return {};
    std::string reason = Trim(report_.run.errorText);
    // The server library puts its own name in front of what it says.
    const std::string library = UpperCase(report_.job.programme) + "S: ";
    if (!report_.job.programme.empty() && reason.compare(0, library.size(), library) == 0)
        reason = Trim(reason.substr(library.size()));
    return reason.empty() ? "报表产生失败，没有得到原因" : reason;
}

std::vector<std::pair<std::string, std::string>> TNotificationText::Conditions() const
{
    const TRunRequest request = TRunRequest::Stored(report_.job.request);
    // The values the run used (moved dates of a repeating job); else those the job was sent with.
    const Variant& values = report_.values.IsArray() ? report_.values : request.Values();
    if (values.IsEmpty())
        return {};
    TReadableOptions options;
    options.brief = true;
    options.datesByShape = true;
    options.dateOrder = facts_.dateOrder;
    options.dateSeparator = facts_.dateSeparator;
    for (const char* name : kFrameworkDateFields)
        options.dateFields.insert(name);
    // Check boxes are named "chk..." and send "Y" or "N".
    const Variant& labels = request.Labels();
    // Only a one-dimensional label array is scanned. rfind with position 0 tests for a prefix.
    if (labels.IsArray() && labels.DimCount() == 1)
        for (int i = labels.LowBound(); i <= labels.HighBound(); ++i)
            if (const std::string name = request.ComponentName(i); name.rfind("chk", 0) == 0)
                options.flagFields.insert(name);
    return ReadableConditions(labels, values, options);
}

std::vector<std::string> TNotificationText::Outputs() const
{
    std::vector<std::string> paths;
    const std::string& outputs = report_.run.output;
    // Splits on ";" and skips empty pieces, so "a;;b;" gives "a" and "b".
    for (size_t start = 0; start < outputs.size();) {
        size_t end = outputs.find(';', start);
        if (end == std::string::npos)
            end = outputs.size();
        if (end > start)
            paths.push_back(outputs.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::vector<std::string> TNotificationText::Links() const
{
    std::vector<std::string> links;
    for (const std::string& path : Outputs())
        links.push_back(FileUrl(path));
    return links;
}

std::string TNotificationText::Subject() const
{
    std::string subject = (report_.succeeded ? "报表已完成：" : "报表产生失败：") + Title() + "，"
        + Stamp(report_.run.started);
    if (report_.paused)
        subject += "，工作已暂停";
    return subject;
}

std::vector<std::pair<std::string, std::string>> TNotificationText::Facts() const
{
    std::vector<std::pair<std::string, std::string>> facts;
    facts.emplace_back("报表", Title());
    std::string job = report_.job.jobId;
    if (report_.job.repeat || report_.job.kind == "r")
        job += "（周期性工作，第 " + std::to_string(report_.run.runNo + 1) + " 次运行）";
    facts.emplace_back("工作编号", job);
    facts.emplace_back("运行时间", RunTime());
    // The due time is listed only when it differs from the start.
    if (!report_.run.dueAt.empty() && report_.run.dueAt != report_.run.started)
        facts.emplace_back("预定时间", Stamp(report_.run.dueAt));
    facts.emplace_back("结果", report_.succeeded ? "已完成" : "失败");
    if (!report_.succeeded)
        facts.emplace_back("原因", Reason());
    if (!Trim(report_.run.note).empty())
        facts.emplace_back("说明", Trim(report_.run.note));
    // A paused job shows no next run, even if one is stored.
    if (!report_.paused && !report_.nextRun.empty())
        facts.emplace_back("下次运行", Stamp(report_.nextRun));
    return facts;
}

std::string TNotificationText::Closing() const
{
    if (report_.paused)
        return "此工作连续运行失败，已暂停，不再自动运行；请检查原因后在“我的工作”中重新开启。";
    if (!report_.succeeded)
        return "请检查报表条件后重新送出；如果问题仍在，请把这封通知转给系统管理员。";
    return {};
}

std::string TNotificationText::Plain() const
{
    std::string text;
    for (const auto& [label, value] : Facts())
        text += label + "：" + value + "\n";
    if (const std::string closing = Closing(); !closing.empty())
        text += closing + "\n";
    const auto conditions = Conditions();
    text += "\n报表条件：\n";
    // The conditions section always appears; with no conditions it holds one fixed line instead.
    if (conditions.empty())
        text += "  （全部，不设限制）\n";
    for (const auto& [label, value] : conditions)
        text += "  " + label + "：" + value + "\n";
    if (const auto links = Links(); !links.empty()) {
        text += "\n报表文件：\n";
        for (const std::string& link : links)
            text += "  " + link + "\n";
    }
    return text;
}

std::string TNotificationText::Html() const
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>"
        + EscapeMarkup(Subject()) + "</title></head>\n<body style=\"font-family: sans-serif\">\n";
    html += "<h2>" + EscapeMarkup(Title()) + "</h2>\n<table>\n";
    for (const auto& [label, value] : Facts())
        html += "<tr><th align=\"left\">" + EscapeMarkup(label) + "</th><td>" + EscapeMarkup(value)
            + "</td></tr>\n";
    html += "</table>\n";
    if (const std::string closing = Closing(); !closing.empty())
        html += "<p>" + EscapeMarkup(closing) + "</p>\n";
    html += "<h3>报表条件</h3>\n";
    const auto conditions = Conditions();
    if (conditions.empty())
        html += "<p>（全部，不设限制）</p>\n";
    else {
        html += "<table>\n";
        for (const auto& [label, value] : conditions)
            html += "<tr><th align=\"left\">" + EscapeMarkup(label) + "</th><td>"
                + EscapeMarkup(value) + "</td></tr>\n";
        html += "</table>\n";
    }
    if (const auto paths = Outputs(); !paths.empty()) {
        html += "<h3>报表文件</h3>\n<ul>\n";
        // The link text is the file's name; the address is already percent-encoded.
        for (const std::string& path : paths)
            html += "<li><a href=\"" + EscapeMarkup(FileUrl(path)) + "\">"
                + EscapeMarkup(FileName(path)) + "</a></li>\n";
        html += "</ul>\n";
    }
    return html + "</body></html>\n";
}

std::string TNotificationText::Short(size_t maxCharacters) const
{
    std::string text = Subject();
    if (!report_.succeeded)
        text += "。原因：" + Reason();
    const auto links = Links();
    const std::string link = links.empty() ? std::string() : " " + links.front();
    // The address is kept whole when it fits; the words are cut first.
    const size_t linkLength = CharacterCount(link);
    // When the link alone reaches the limit, it is dropped and the text is cut to maxCharacters.
    // For example, with a limit of 70 and a 30-character link (leading space included), the text
    // is cut to 39 characters plus "…", for 70 in all.
    if (linkLength >= maxCharacters)
        return Characters(text, maxCharacters);
    if (CharacterCount(text) + linkLength > maxCharacters)
        text = Characters(text, maxCharacters - linkLength - 1) + "…";
    return text + link;
}

} // namespace zrv

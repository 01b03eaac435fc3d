/*
 * Turns a finished run into notifications. Notify reads the recipient XML from the job's stored
 * request and builds one TNotificationText. For each recipient it tries each channel the Msg flags
 * choose: a USERMSG row or an SMSOUTBOX row, both written through DemoInsert on the demo SQLite
 * database, or a mail. A mail is written into a Maildir, sent by SMTP through libcurl, or both.
 * Every attempt yields one JobNoteRow with flag "Y" or "N" and the channel's detail, and an
 * unreadable recipient list yields one row on kRecipientListChannel.
 */
#include "JobNotifier.h"

#include "MailMessage.h"

#include "platform/Clock.h"
#include "platform/RunRequest.h"
#include "platform/SystemInfo.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace zrv {

namespace {

    // xmlGetProp returns a copy that must be released with xmlFree. A missing attribute and an
    // empty one both come back as an empty string.
    std::string Attribute(xmlNode* node, const char* name)
    {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        if (!value)
            return {};
        std::string text(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    }

    // Accepts "R" followed by one or more digits: "R1" and "R12" pass, while "R", "Rx" and "R1a"
    // do not.
    bool IsRecipientName(const char* name)
    {
        if (name[0] != 'R' || !name[1])
            return false;
        for (const char* p = name + 1; *p; ++p)
            if (*p < '0' || *p > '9')
                return false;
        return true;
    }

    // No line breaks or control characters in anything that goes into a header or an address.
    bool SafeHeaderText(const std::string& text)
    {
        // Read as unsigned, so UTF-8 bytes of 0x80 and above pass; only the C0 controls and DEL
        // are refused.
        for (unsigned char c : text)
            if (c < 0x20 || c == 0x7f)
                return false;
        return true;
    }

    // Besides needing an '@', refusing space, angle brackets, comma, semicolon and quote keeps the
    // text to one address that fits inside the "<...>" DeliverMail wraps it in.
    bool SafeAddress(const std::string& address)
    {
        return SafeHeaderText(address) && address.find('@') != std::string::npos
            && address.find_first_of(" <>,;\"") == std::string::npos;
    }

    // Local time as year-month-day hour:minute:second, used for the CREATED columns and for note
    // rows.
    std::string NowText()
    {
        const std::tm t = LocalNowTm();
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &t);
        return buf;
    }

    // The form of an RFC 5322 Date header, with %z giving the numeric zone offset.
    std::string MailDate()
    {
        const std::tm t = LocalNowTm();
        char buf[64];
        std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &t);
        return buf;
    }

    // Runs one statement with text parameters on the demo database, creating the notification
    // tables first.
    bool DemoInsert(const std::string& path, const char* sql,
        const std::vector<std::string>& params, std::string& detail)
    {
        if (path.empty()) {
            detail = "未设定演示数据库";
            return false;
        }
        sqlite3* db = nullptr;
        // The company's database must exist: an empty one made here would stand in for it.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 leaves db null only when it could not allocate; otherwise the handle
            // carries the error and must still be closed. Closing a null handle does nothing.
            detail = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            return false;
        }
        // A locked database is retried for up to ten seconds before a statement fails as busy.
        sqlite3_busy_timeout(db, 10000);
        // Run on every call, so each channel works on a database that lacks these tables; existing
        // tables are left as they are.
        const char* schema = "CREATE TABLE IF NOT EXISTS USERMSG (ID INTEGER PRIMARY KEY,"
                             " RECEIVER TEXT NOT NULL, SENDER TEXT NOT NULL, SUBJECT TEXT NOT NULL,"
                             " BODY TEXT NOT NULL, LINK TEXT NOT NULL, CREATED TEXT NOT NULL,"
                             " READFLAG TEXT NOT NULL DEFAULT 'N');"
                             "CREATE TABLE IF NOT EXISTS SMSOUTBOX (ID INTEGER PRIMARY KEY,"
                             " MOBILE TEXT NOT NULL, RECEIVER TEXT NOT NULL, TEXT NOT NULL,"
                             " CREATED TEXT NOT NULL, STATUS TEXT NOT NULL DEFAULT 'P');";
        // Each later step runs only while ok holds, and the first failure's sqlite3_errmsg becomes
        // detail.
        bool ok = sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* stmt = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
        // Parameters are bound in order and 1-based: params[0] fills the first '?'.
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries in the caller's list are
        // enough.
        for (size_t i = 0; ok && i < params.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        if (!ok)
            detail = sqlite3_errmsg(db);
        // Also correct when prepare failed and stmt is still null.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return ok;
    }

    // A read cursor over the message for libcurl; the text it points to must outlive
    // curl_easy_perform.
    struct Upload {
        const std::string* text;
        size_t at = 0;
    };

    // Hands out at most size*count bytes per call, and 0 at the end tells libcurl the upload is
    // complete. A 100-byte message read into a 64-byte buffer goes out as 64, then 36, then 0.
    size_t ReadUpload(char* buffer, size_t size, size_t count, void* user)
    {
        auto* up = static_cast<Upload*>(user);
        const size_t n = std::min(size * count, up->text->size() - up->at);
        std::memcpy(buffer, up->text->data() + up->at, n);
        up->at += n;
        return n;
    }

} // namespace

std::vector<TRecipient> ReadRecipientXml(const std::string& xml, std::string* error)
{
    std::vector<TRecipient> recipients;
    if (xml.empty() || xml == "N")
        return recipients;
    // A text with no '<' at all is reported as not XML here; other malformed texts are caught by
    // the parser below.
    if (xml.find('<') == std::string::npos) {
        if (error)
            *error = "收件人清单不是 XML";
        return recipients;
    }
    // The prolog names GB2312, but the text arrives here already as UTF-8.
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // With XML_PARSE_NONET nothing is fetched over the network, and with errors and warnings
    // muted, a failure shows only as a null document.
    if (!doc) {
        if (error)
            *error = "收件人清单无法读取（XML 格式错误）";
        return recipients;
    }
    if (xmlNode* root = xmlDocGetRootElement(doc)) {
        // Only direct children of the root are read; deeper elements are ignored.
        for (xmlNode* n = root->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE
                || !IsRecipientName(reinterpret_cast<const char*>(n->name)))
                continue;
            TRecipient r;
            r.id = Attribute(n, "ID");
            r.name = Attribute(n, "Name");
            r.mobile = Attribute(n, "Mob");
            r.mail = Attribute(n, "Mail");
            r.type = Attribute(n, "Type");
            const std::string flags = Attribute(n, "Msg");
            // The Msg flags are read by position: first character message, second short message,
            // third mail. "YNY" chooses message and mail, and a shorter text leaves the missing
            // flags false.
            r.message = flags.size() > 0 && flags[0] == 'Y';
            r.shortMessage = flags.size() > 1 && flags[1] == 'Y';
            r.byMail = flags.size() > 2 && flags[2] == 'Y';
            // A recipient without an ID is dropped without any note.
            if (!r.id.empty())
                recipients.push_back(std::move(r));
        }
    }
    // Freed only after every attribute has been copied into std::string.
    xmlFreeDoc(doc);
    return recipients;
}

TJobNotifier::TJobNotifier(TNotifierOptions options)
    : options_(std::move(options))
{
}

TNotificationText TJobNotifier::Text(const TRunReport& report) const
{
    // The facts for the text are read from the demo database by the job's programme and company.
    return TNotificationText(report,
        ReadNotificationFacts(options_.demoDatabasePath, report.job.programme, report.job.company));
}

std::string TJobNotifier::MailMessage(const TNotificationText& text, const TRecipient& to,
    const std::string& messageId, const std::string& date) const
{
    return ComposeMail({ date, options_.sender, options_.mailFrom, to.name, to.mail, text.Subject(),
        messageId, text.Plain(), text.Html() });
}

bool TJobNotifier::WriteMessage(
    const TNotificationText& text, const TRecipient& to, std::string& detail) const
{
    return DemoInsert(options_.demoDatabasePath,
        "INSERT INTO USERMSG (RECEIVER, SENDER, SUBJECT, BODY, LINK, CREATED) VALUES (?, ?, ?, ?, "
        "?, ?)",
        { to.id, options_.sender, text.Subject(), text.Plain(), text.Output(), NowText() }, detail);
}

bool TJobNotifier::WriteShortMessage(
    const TNotificationText& text, const TRecipient& to, std::string& detail) const
{
    // Checked before the database is touched, so a recipient with no mobile number costs no open.
    if (to.mobile.empty()) {
        detail = "没有手机号码";
        return false;
    }
    // A short message holds the subject, a failure's reason and where the output is; the mail
    // and the message carry the whole text.
    return DemoInsert(options_.demoDatabasePath,
        "INSERT INTO SMSOUTBOX (MOBILE, RECEIVER, TEXT, CREATED) VALUES (?, ?, ?, ?)",
        { to.mobile, to.id, text.Short(), NowText() }, detail);
}

bool TJobNotifier::DeliverMail(
    const TNotificationText& text, const TRecipient& to, std::string& detail) const
{
    if (to.mail.empty()) {
        detail = "没有邮箱地址";
        return false;
    }
    // Checked before composing, so no name or address can carry a line break into the headers.
    if (!SafeAddress(to.mail) || !SafeHeaderText(to.name)) {
        detail = "邮箱地址或姓名含有不允许的字符";
        return false;
    }
    // Static, so it is shared by every notifier in the process; two mails in the same microsecond
    // still get different names.
    static std::atomic<unsigned> sequence { 0 };
    const auto stamp = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The rest of the array is zero-filled and gethostname gets one byte less, so the name stays
    // terminated even when truncated.
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    // The name looks like microseconds.pid_sequence.host. It is both the Maildir file name and the
    // left part of the Message-ID.
    const std::string unique = std::to_string(stamp) + "." + std::to_string(getpid()) + "_"
        + std::to_string(++sequence) + "." + host;
    const std::string message = MailMessage(text, to, unique + "@zrv-appserver", MailDate());
    bool ok = true;
    if (!options_.maildir.empty()) {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Errors here are not checked; a folder that could not be made shows up as a failed write
        // or rename.
        for (const char* sub : { "tmp", "new", "cur" })
            fs::create_directories(fs::path(options_.maildir) / sub, ec);
        // Written under tmp and then renamed into new, so a reader of new never sees a
        // half-written file.
        const fs::path tmp = fs::path(options_.maildir) / "tmp" / unique;
        {
            std::ofstream out(tmp, std::ios::binary);
            out << message;
            ok = static_cast<bool>(out);
        }
        if (ok)
            fs::rename(tmp, fs::path(options_.maildir) / "new" / unique, ec);
        if (!ok || ec) {
            detail = "无法写入邮件目录 " + options_.maildir;
            return false;
        }
        // detail becomes the delivered file's path; an SMTP outcome is appended to it below.
        detail = (fs::path(options_.maildir) / "new" / unique).string();
    }
    if (!options_.smtpUrl.empty()) {
        // Reached only after a Maildir delivery succeeded or was not configured, since a Maildir
        // failure has already returned.
        CURL* curl = curl_easy_init();
        if (!curl) {
            detail += "；无法发送邮件";
            return false;
        }
        Upload up { &message };
        // The envelope addresses are wrapped in angle brackets; SafeAddress has ruled out a '>'
        // inside the recipient.
        curl_slist* rcpt = curl_slist_append(nullptr, ("<" + to.mail + ">").c_str());
        const std::string from = "<" + options_.mailFrom + ">";
        curl_easy_setopt(curl, CURLOPT_URL, options_.smtpUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &up);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        // Ten seconds to connect and thirty for the whole exchange. NOSIGNAL stops libcurl from
        // using signals for its timeouts, as is needed when it is called from several threads.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const CURLcode rc = curl_easy_perform(curl);
        // Freed before the result is checked, so both outcomes release the list and the handle.
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) {
            // Joined to an earlier Maildir path with "；", e.g. the path, then "；", then the SMTP
            // failure text.
            detail += std::string(detail.empty() ? "" : "；") + "SMTP 发送失败："
                + curl_easy_strerror(rc);
            return false;
        }
        detail += std::string(detail.empty() ? "" : "；") + "已经由 SMTP 发出";
    }
    // With neither a Maildir nor an SMTP address, nothing was delivered, and the call fails with
    // its own reason.
    if (options_.maildir.empty() && options_.smtpUrl.empty()) {
        detail = "未设定邮件目录或 SMTP 地址";
        return false;
    }
    return ok;
}

std::vector<JobNoteRow> TJobNotifier::Notify(const TRunReport& report) const
{
    std::vector<JobNoteRow> notes;
    std::string xml, unreadable;
    try {
        // A request that cannot be read leaves xml empty, so ReadRecipientXml returns nobody and
        // keeps this message. An XML text that cannot be read gets its reason written into
        // unreadable by ReadRecipientXml instead.
        xml = TRunRequest::Stored(report.job.request).Recipients();
    } catch (const VariantError& e) {
        unreadable = std::string("收件人清单无法读取：") + e.what();
    }
    const auto recipients = ReadRecipientXml(xml, &unreadable);
    // Nobody can be told: the run's history says why.
    if (!unreadable.empty())
        notes.push_back(JobNoteRow { report.job.jobId, report.run.runNo, kRecipientListChannel, "",
            "", "N", unreadable, NowText() });
    // Built once and shared by every recipient and channel of this run.
    const TNotificationText text = Text(report);
    for (const TRecipient& to : recipients) {
        // The recipient column holds the ID followed by the name when there is one, e.g. "U01 Li".
        auto note = [&](const char* channel, const std::string& address, bool ok,
                        const std::string& detail) {
            notes.push_back(JobNoteRow { report.job.jobId, report.run.runNo, channel,
                to.id + (to.name.empty() ? "" : " " + to.name), address, ok ? "Y" : "N", detail,
                NowText() });
        };
        std::string detail;
        // The channels are independent: a failed message does not stop the short message or the
        // mail, and a recipient with all three flags gets three rows.
        if (to.message) {
            // Cleared so that one channel's detail never carries into the next channel's row.
            detail.clear();
            const bool ok = WriteMessage(text, to, detail);
            note("MSG", to.id, ok, detail);
        }
        if (to.shortMessage) {
            detail.clear();
            const bool ok = WriteShortMessage(text, to, detail);
            note("SMS", to.mobile, ok, detail);
        }
        if (to.byMail) {
            detail.clear();
            const bool ok = DeliverMail(text, to, detail);
            note("MAIL", to.mail, ok, detail);
        }
    }
    return notes;
}

} // namespace zrv

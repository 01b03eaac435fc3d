// What the recipients of a run read: the text of a finished and of a failed run, read back from
// the mail by Python's own mail parser, and the short message within its length.
#include "AppServerTestSupport.h"
#include "DemoDatabase.h"
#include "JobNotifier.h"
#include "MailMessage.h"
#include "NotificationText.h"

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zrv::test {
namespace {

    namespace fs = std::filesystem;

    // Builds the two-element key of one condition, the label shown to readers followed by the
    // control name; the expected texts show only the label.
    Variant Pair(const char* label, const char* name)
    {
        return Variant::ArrayOf({ Variant::Wide(label), Variant::Wide(name) });
    }

    Variant Range(const char* begin, const char* end)
    {
        // A range condition: the marker "\004" first, then its two ends. Both ends empty, as for
        // sp04, keeps the condition out of the expected text, which has no "选择品号" line.
        return Variant::ArrayOf(
            { Variant::Wide("\004"), Variant::Wide(begin), Variant::Wide(end) });
    }

    // A run of the receipt and return report as the window sends it: a supplier range, the
    // first item-category method, receipts and returns of the first half of 2024, and the rest
    // left open.
    TRunReport ReceiptRun(const std::string& company)
    {
        // Fourteen conditions. sp03, sp04, ed07 and grpNote carry no value, and none of them
        // appears in the expected plain text. Booleans "Y"/"N" read as 是/否, and YYYYMMDD dates
        // gain slashes.
        const std::vector<std::pair<Variant, Variant>> conditions {
            { Pair("选择供应商编号", "sp01"), Range("V0001", "V0009") },
            { Pair("分类方式", "cbo02"),
                Variant::ArrayOf({ Variant(1), Variant::Wide("产品大类") }) },
            { Pair("类别", "sp03"), Variant::ArrayOf({ Variant::Wide("\005") }) },
            { Pair("选择品号", "sp04"), Range("", "") },
            { Pair("选择进/退打印", "cbo05"),
                Variant::ArrayOf({ Variant(3), Variant::Wide("全部") }) },
            { Pair("选择收/退日期", "sp06"), Range("20240102", "20240630") },
            { Pair("选择币种", "ed07"), Variant::Wide("") },
            { Pair("供应商不同自动分页", "chk09"), Variant::Wide("Y") },
            { Pair("打印单价金额", "chk10"), Variant::Wide("N") },
            { Pair("选择供应商分类", "sp13"),
                Variant::ArrayOf({ Variant::Wide("\005"), Variant::Wide("R&D<1>") }) },
            { Pair("签核", "grpSignIn"),
                Variant::ArrayOf({ Variant::Wide("每页打印签核"), Variant(false),
                    Variant::Wide("01"), Variant::Wide("制表："), Variant::Wide("审核："),
                    Variant::Wide("核准：") }) },
            { Pair("页脚", "grpNote"),
                Variant::ArrayOf({ Variant::Wide("每页打印页脚"), Variant(false), Variant::Wide(""),
                    Variant::Wide(""), Variant::Wide(""), Variant::Wide("") }) },
            { Pair("日期类型", "cboDateType"),
                Variant::ArrayOf({ Variant(1), Variant::Wide("公历 YYYYMMDD") }) },
            { Pair("制表日期", "edPrintDate"), Variant::Wide("20240506") },
        };
        const int n = static_cast<int>(conditions.size());
        // Both arrays are indexed from 1, which is why the loop runs 1..n and reads the vector at
        // i - 1.
        Variant labels = Variant::Array(1, n);
        Variant values = Variant::Array(1, n);
        for (int i = 1; i <= n; ++i) {
            labels[i] = conditions[i - 1].first;
            values[i] = conditions[i - 1].second;
        }
        // Element 0 of the request is a header whose slot 4 names the company. Elements 1 and 2
        // hold the labels and the values, in the same order.
        Variant request = RunRequest("DS", n, 1);
        request[0][4] = Variant::Wide(company);
        request[1] = labels;
        request[2] = values;

        TRunReport report;
        report.job.jobId = "20240520000001";
        report.job.programme = "KVSR58";
        report.job.company = company;
        report.job.kind = "R";
        report.job.mode = 1;
        report.job.request = request;
        report.run.jobId = report.job.jobId;
        report.run.started = "2024-05-20 08:30:00";
        report.run.ended = "2024-05-20 08:30:05";
        report.run.output = "/srv/zrv/out/20240520000001/进退货 明细.pdf;"
                            "/srv/zrv/out/20240520000001/report.html";
        report.succeeded = true;
        // The values are set apart from the request. The third test clears them, and the
        // conditions are then still read from the request.
        report.values = values;
        return report;
    }

    struct ReadMail {
        // subject, to and types are the reader's first three output lines. plain and html gather
        // the lines after their marker lines.
        std::string subject, to, types, plain, html;
    };

    // The mail as Python's mail parser reads it; the test fails when the parser finds a defect.
    ReadMail ParseWithPython(const std::string& mail, const std::string& folder)
    {
        const std::string path = folder + "/mail.eml";
        // Written in binary, so the CRLF line ends reach the parser unchanged.
        std::ofstream(path, std::ios::binary) << mail;
        // KV_MAIL_READER is pasted into the command by literal concatenation, so it must be a
        // string literal. A defect found by the parser shows up as a nonzero exit.
        const CommandResult r = RunCommand("python3 " KV_MAIL_READER " " + path);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::istringstream in(r.output);
        ReadMail m;
        std::getline(in, m.subject);
        std::getline(in, m.to);
        std::getline(in, m.types);
        std::string* into = nullptr;
        // Lines before the first marker are dropped because into is still null. Each kept line
        // gets its "\n" back, so a section ends with a newline.
        for (std::string line; std::getline(in, line);) {
            if (line == "--text/plain--")
                into = &m.plain;
            else if (line == "--text/html--")
                into = &m.html;
            else if (into)
                *into += line + "\n";
        }
        return m;
    }

    class NotificationTextTest : public ::testing::Test {
    protected:
        // db_ is built before the constructor body runs, so its folder already exists. The
        // DemoDatabase object is used only for its construction, which writes demo.db there.
        NotificationTextTest() { DemoDatabase build(DemoDb()); }
        std::string DemoDb() const { return db_.Folder() + "/demo.db"; }

        ReadMail Mail(const TRunReport& report)
        {
            TNotifierOptions o;
            o.demoDatabasePath = DemoDb();
            const TJobNotifier notifier(o);
            TRecipient to;
            to.name = "王小明";
            to.mail = "ds@example.test";
            // The message id and date are fixed, so the mail is the same on every run. The raw
            // text is kept in mail_ for the line-length check.
            mail_ = notifier.MailMessage(notifier.Text(report), to, "1.2_3.host@zrv-appserver",
                "Mon, 20 May 2024 08:30:05 +0800");
            return ParseWithPython(mail_, db_.Folder());
        }

        TempDatabase db_;
        std::string mail_;
    };

    TEST_F(NotificationTextTest, AFinishedRunReadsAsLabelsAndValuesWithLinks)
    {
        const ReadMail m = Mail(ReceiptRun("DEMO"));
        EXPECT_EQ(m.subject, "报表已完成：进退货明细表(依供应商)（KVSR58），2024/05/20 08:30:00");
        EXPECT_EQ(m.to, "王小明 <ds@example.test>");
        EXPECT_EQ(m.types, "multipart/alternative,text/plain,text/html");
        EXPECT_EQ(m.plain,
            "报表：进退货明细表(依供应商)（KVSR58）\n"
            "工作编号：20240520000001\n"
            "运行时间：2024/05/20 08:30:00 至 08:30:05\n"
            "结果：已完成\n"
            "\n"
            "报表条件：\n"
            "  选择供应商编号：V0001 至 V0009\n"
            "  分类方式：产品大类\n"
            "  选择进/退打印：全部\n"
            "  选择收/退日期：2024/01/02 至 2024/06/30\n"
            "  供应商不同自动分页：是\n"
            "  打印单价金额：否\n"
            "  选择供应商分类：R&D<1>\n"
            "  签核：01 / 制表： / 审核： / 核准：\n"
            "  日期类型：公历 YYYYMMDD\n"
            "  制表日期：2024/05/06\n"
            "\n"
            "报表文件：\n"
            "  file:///srv/zrv/out/20240520000001/"
            "%E8%BF%9B%E9%80%80%E8%B4%A7%20%E6%98%8E%E7%BB%86.pdf\n"
            "  file:///srv/zrv/out/20240520000001/report.html\n");
        for (const char* part : { "<h2>进退货明细表(依供应商)（KVSR58）</h2>",
                 "<th align=\"left\">选择收/退日期</th><td>2024/01/02 至 2024/06/30</td>",
                 "<td>R&amp;D&lt;1&gt;</td>",
                 "<a href=\"file:///srv/zrv/out/20240520000001/"
                 "%E8%BF%9B%E9%80%80%E8%B4%A7%20%E6%98%8E%E7%BB%86.pdf\">进退货 明细.pdf</a>" })
            EXPECT_NE(m.html.find(part), std::string::npos) << part << "\n" << m.html;
        // Raw "R&D" must not appear anywhere in the HTML; only the escaped form from the list
        // above may.
        EXPECT_EQ(m.html.find("R&D"), std::string::npos);
        // No line of the message is longer than 78 characters.
        std::istringstream lines(mail_);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 79u) << line; // with the CR
    }

    TEST_F(NotificationTextTest, AFailedRunSaysWhyInWordsAndInTheCompanysDateOrder)
    {
        // With TW01's date order, 2024 is shown as 113 (2024 − 1911), both in the run times and in
        // the condition dates.
        TRunReport report = ReceiptRun("TW01"); // year of the local era, "yyy/mm/dd"
        report.succeeded = false;
        report.paused = true;
        // The lowercase kind together with runNo 2 yields "周期性工作，第 3 次运行": the shown count is
        // runNo + 1.
        report.job.kind = "r";
        report.run.runNo = 2;
        report.run.dueAt = "2024-05-20 08:00:00";
        report.run.output.clear();
        // The "KVSR58S: " prefix is expected to be stripped from the reason line.
        report.run.errorText
            = "KVSR58S: 找不到公司数据库 /srv/demo.db（由环境变量 ZRV_DEMO_DB 指定）";
        report.nextRun = "2024-06-03 08:30:00";
        const ReadMail m = Mail(report);
        EXPECT_EQ(m.subject,
            "报表产生失败：进退货明细表(依供应商)（KVSR58），113/05/20 08:30:00，工作已暂停");
        // Keeps everything up to and including the newline before the first blank line, which is
        // the head block.
        const std::string head = m.plain.substr(0, m.plain.find("\n\n") + 1);
        EXPECT_EQ(head,
            "报表：进退货明细表(依供应商)（KVSR58）\n"
            "工作编号：20240520000001（周期性工作，第 3 次运行）\n"
            "运行时间：113/05/20 08:30:00 至 08:30:05\n"
            "预定时间：113/05/20 08:00:00\n"
            "结果：失败\n"
            "原因：找不到公司数据库 /srv/demo.db（由环境变量 ZRV_DEMO_DB 指定）\n"
            "此工作连续运行失败，已暂停，不再自动运行；请检查原因后在“我的工作”中重新开启。\n");
        EXPECT_NE(m.plain.find("  选择收/退日期：113/01/02 至 113/06/30\n"), std::string::npos);
        // With the output cleared, the whole file section is left out.
        EXPECT_EQ(m.plain.find("报表文件"), std::string::npos);
        EXPECT_EQ(m.plain.find("下次运行"), std::string::npos);
        EXPECT_NE(
            m.html.find("<th align=\"left\">原因</th><td>找不到公司数据库"), std::string::npos);
    }

    TEST_F(NotificationTextTest, TheFactsComeFromTheCompanyDatabaseOrStayPlain)
    {
        TRunReport report = ReceiptRun("DEMO");
        // A failure without a reason, a run that could not even take its conditions, and no
        // company database: still a sentence, the conditions the job was sent with, and the
        // program code in place of the title.
        report.succeeded = false;
        report.run.errorText.clear();
        report.values = Variant();
        // An empty database path yields no title, so Title falls back to the program code.
        const TNotificationText text(report, ReadNotificationFacts("", "KVSR58", "DEMO"));
        EXPECT_EQ(text.Title(), "KVSR58");
        EXPECT_EQ(text.Reason(), "报表产生失败，没有得到原因");
        EXPECT_EQ(text.Conditions().front(),
            (std::pair<std::string, std::string> { "选择供应商编号", "V0001 至 V0009" }));
        // The lowercase program code still finds the programme in the demo database.
        EXPECT_EQ(ReadNotificationFacts(DemoDb(), "kvsr58", "TW01").dateOrder, 5);
        // An unknown programme gives an empty title instead of an error.
        EXPECT_EQ(ReadNotificationFacts(DemoDb(), "NOSUCH", "DEMO").title, "");
    }

    TEST_F(NotificationTextTest, AShortMessageKeepsItsLengthAndTheAddressWhenItFits)
    {
        TRunReport report = ReceiptRun("DEMO");
        report.run.output = "/o/a.pdf";
        const TNotificationText text(report, ReadNotificationFacts(DemoDb(), "KVSR58", "DEMO"));
        // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "é" is two bytes but
        // counts as 1.
        const auto characters = [](const std::string& s) {
            size_t n = 0;
            for (unsigned char c : s)
                n += (c & 0xc0) != 0x80;
            return n;
        };
        const struct Case {
            size_t max;
            bool whole, link;
        } cases[] = { { 140, true, true }, { 40, false, true }, { 10, false, false } };
        for (const Case& c : cases) {
            const std::string s = text.Short(c.max);
            EXPECT_LE(characters(s), c.max) << s;
            // rfind at position 0 tests whether s begins with the full subject.
            EXPECT_EQ(s.rfind(text.Subject(), 0) == 0, c.whole) << s;
            EXPECT_EQ(s.find(" file:///o/a.pdf") != std::string::npos, c.link) << s;
        }
    }

    std::string FromBase64(const std::string& text)
    {
        const std::string table
            = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        unsigned bits = 0;
        int count = 0;
        for (char c : text) {
            // Any character outside the table, such as the "=" padding, ends decoding.
            const size_t v = table.find(c);
            if (v == std::string::npos)
                break; // "=" ends it
            bits = (bits << 6) | static_cast<unsigned>(v);
            // Six bits are added per character, and a byte is emitted once eight are pending. For
            // "QQ": bits becomes 16, then 1040 with count 12 → 4, and (1040 >> 4) & 0xff = 65,
            // "A".
            if ((count += 6) >= 8) {
                count -= 8;
                out += static_cast<char>((bits >> count) & 0xff);
            }
        }
        return out;
    }

    // Each encoded word holds whole characters and fits its line; together they give the text.
    TEST(MailHeaderText, LongTextsAreSplitIntoWholeCharacterWords)
    {
        for (const std::string& text : { std::string("plain ASCII stays"),
                 std::string("报表已完成：进退货明细表(依供应商)（KVSR58），2024/05/20 08:30:00"),
                 std::string(100, 'x') + "é" + std::string(30, 'y') }) {
            SCOPED_TRACE(text);
            const std::string header = HeaderText(text);
            // Plain ASCII must come back from HeaderText unchanged, with no encoded words.
            if (text.rfind("plain", 0) == 0) {
                EXPECT_EQ(header, text);
                continue;
            }
            std::istringstream lines(header);
            std::string decoded;
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!decoded.empty()) {
                    // Every folded line after the first must start with exactly one space, which
                    // is removed before decoding.
                    ASSERT_EQ(line.front(), ' ');
                    line.erase(0, 1);
                }
                // Each line must fit in 78 characters even after the 9-character "Subject: " that
                // the first line carries.
                EXPECT_LE(line.size() + sizeof "Subject: " - 1, 78u) << line;
                ASSERT_EQ(line.rfind("=?UTF-8?B?", 0), 0u) << line;
                // Drops the 10-character "=?UTF-8?B?" prefix and the 2-character "?=" suffix,
                // hence size − 12.
                const std::string chunk = FromBase64(line.substr(10, line.size() - 12));
                // No chunk begins inside a character.
                EXPECT_NE(static_cast<unsigned char>(chunk.front()) & 0xc0, 0x80u) << line;
                decoded += chunk;
            }
            // The decoded words, concatenated in order, must give back the exact input.
            EXPECT_EQ(decoded, text);
        }
    }

} // namespace
} // namespace zrv::test

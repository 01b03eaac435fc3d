/*
 * Picks the interface language for the host's texts and translates them. HostLanguage reads the
 * client's UI code page. HostText and HostMessage look up a simplified-Chinese text or a message
 * code in fixed tables. Simplified Chinese is the source language, so texts pass through unchanged
 * for CHS and for any text not in the tables. Messages have an English form only; other languages
 * keep the text from the demo database.
 */
#include "HostTexts.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/MachineRegistry.h"

#include <filesystem>

namespace zrv {

namespace {

    // One row per text, keyed by the simplified form. The english and traditional fields are what
    // HostText returns for ENG and CHT.
    struct TextRow {
        const char* simplified;
        const char* english;
        const char* traditional;
    };

    // Every text the host shows. English texts are kept short enough for the controls they sit
    // in (the lookup window is 560 pixels wide, its columns fit their contents).
    constexpr TextRow kTexts[] = {
        // The lookup window.
        { "查询(&F)：", "&Find:", "查詢(&F)：" },
        { "输入编号或名称的一部分", "Part of a code or name", "輸入編號或名稱的一部分" },
        { "共 %1 笔", "%1 rows", "共 %1 筆" },
        { "确定", "OK", "確定" },
        { "取消", "Cancel", "取消" },
        { "常用短语", "Common phrases", "常用片語" },
        { "短语", "Phrase", "片語" },
        // The date quick-pick.
        { "日期快手", "Pick a date", "日期快手" },
        { "今天(&T)", "&Today", "今天(&T)" },
        { "民国 %1 年 %2 月 %3 日", "ROC year %1, %2/%3", "民國 %1 年 %2 月 %3 日" },
        { "yyyy 年 MM 月 dd 日", "yyyy/MM/dd", "yyyy 年 MM 月 dd 日" },
        // Lookup titles.
        { "供应商信息查询", "Suppliers", "供應商資訊查詢" },
        { "品号类别查询", "Item categories", "品號類別查詢" },
        { "品号信息查询", "Items", "品號資訊查詢" },
        { "币种信息查询", "Currencies", "幣別資訊查詢" },
        { "交易对象分类查询", "Trading partner classes", "交易對象分類查詢" },
        { "采购人员信息查询", "Buyers", "採購人員資訊查詢" },
        { "注脚及签核查询", "Footers and sign-offs", "註腳及簽核查詢" },
        { "用户信息查询", "Users", "使用者資訊查詢" },
        // Column captions.
        { "供应商编号", "Supplier", "供應商編號" },
        { "简称", "Short name", "簡稱" },
        { "全称", "Full name", "全稱" },
        { "联系人", "Contact", "聯絡人" },
        { "电话", "Phone", "電話" },
        { "类别编号", "Category", "類別編號" },
        { "类别名称", "Category name", "類別名稱" },
        { "品号", "Item", "品號" },
        { "品名", "Description", "品名" },
        { "规格", "Model", "規格" },
        { "单位", "Unit", "單位" },
        { "币种", "Currency", "幣別" },
        { "名称", "Name", "名稱" },
        { "汇率", "Rate", "匯率" },
        { "编号", "Code", "編號" },
        { "员工编号", "Employee", "員工編號" },
        { "姓名", "Name", "姓名" },
        { "部门", "Department", "部門" },
        { "说明", "Description", "說明" },
        { "第一行", "Line 1", "第一行" },
        { "第二行", "Line 2", "第二行" },
        { "第三行", "Line 3", "第三行" },
        { "用户代号", "User", "使用者代號" },
        { "手机", "Mobile", "手機" },
        { "邮箱", "Mail", "電子郵件" },
    };

    // The code is the message type letter followed by the six-digit number GetMessage pads to, as
    // in E000006.
    struct MessageRow {
        const char* code; // type letter and number
        const char* english;
    };

    // Only these codes have English texts. Other messages stay in the demo database's language
    // even under ENG.
    constexpr MessageRow kMessages[] = {
        { "E000001", "%s: press [F2] to choose from the list!" },
        { "E000005", "The date is not valid! %s" },
        { "E000006",
            "Cannot connect to the application server. Check the server address and port "
            "in the client profile!" },
        { "E000013", "The report job could not be sent: %s" },
        { "E000015", "The registry cannot be read. Check that the system is installed!" },
        { "E000016", "The client profile names no application server!" },
        { "E000030", "The report conditions could not be set! %s" },
        { "E000036", "The program code does not match this window; the job cannot be opened!" },
        { "E000037", "A required field is blank. Please fill it in!" },
        { "E000038", "The job was given too few parameters and cannot be opened!" },
        { "E100082", "%s must not be less than %s!" },
        { "I000003", "The report conditions or settings are incomplete; nothing was sent!" },
        { "I000004", "The report job was sent. Job number: %s" },
        { "I000005", "Choose at least one kind of output!" },
        { "I000008", "The code does not exist in the master data" },
        { "I000009", "Check the date" },
        { "I000010", " and time of the run." },
        { "I000011", "Check the print date." },
        { "W000002", "%s has the wrong size: %s items expected, upper bound %s!" },
        { "W000003", "%s is incomplete: %s items, item %s has no value!" },
        { "W000004", "%s. Please enter it again!" },
        { "W000014", "The list of controls given is not valid; nothing runs unattended!" },
        { "R100235", "No footer has this number" },
        { "R100236", "No sign-off has this number" },
        { "R200235", "The scheme cannot be restored: it does not match this window!" },
        { "C000001", "The data is not saved. Leave anyway?" },
        { "D000001", "The data has changed. Save it?" },
        { "Q000001", "Run this job?" },
    };

    // Only three code pages are known: 950 gives CHT, 437 gives ENG and 936 gives CHS. Any other
    // value, blanks trimmed, gives empty.
    std::string LanguageOfCodePage(std::string_view codePage)
    {
        const std::string cp = Trim(codePage);
        return cp == "950" ? "CHT" : cp == "437" ? "ENG" : cp == "936" ? "CHS" : "";
    }

} // namespace

std::string HostLanguage()
{
    std::string codePage;
    // The UICodePage setting in OrvaneC.ini, in the registered ClientPath folder, is tried first.
    // Without the key or the setting the code page stays empty.
    if (const auto folder = MachineRegistry::ReadString("Software\\ZRV\\Orvane", "ClientPath")) {
        const IniFile ini((std::filesystem::path(*folder) / "OrvaneC.ini").string());
        codePage = ini.ReadString("CodePage", "UICodePage", "");
    }
    std::string language = LanguageOfCodePage(codePage);
    // An unknown or missing client setting falls back to the system code page, and an unknown one
    // of those to ENG. Example: UICodePage 1252 on a system with code page 936 gives CHS.
    if (language.empty())
        language = LanguageOfCodePage(std::to_string(SystemCodePage()));
    return language.empty() ? "ENG" : language;
}

std::string HostText(std::string_view simplified, std::string_view language)
{
    // CHS and any unknown language return the simplified text as given.
    if (language != "ENG" && language != "CHT")
        return std::string(simplified);
    for (const TextRow& row : kTexts)
        if (simplified == row.simplified)
            return language == "ENG" ? row.english : row.traditional;
    return std::string(simplified);
}

// Reads the registry and INI file on every call. The two-argument form lets a caller look the
// language up once, as F2GetData does.
std::string HostText(std::string_view simplified) { return HostText(simplified, HostLanguage()); }

std::string HostMessage(std::string_view type, std::string_view number, const std::string& text)
{
    // Example: type "E" and number "000006" form "E000006", whose English row replaces the text.
    // Under CHT or CHS the stored text is kept.
    if (HostLanguage() != "ENG")
        return text;
    const std::string code = std::string(type) + std::string(number);
    for (const MessageRow& row : kMessages)
        if (code == row.code)
            return row.english;
    return text;
}

} // namespace zrv

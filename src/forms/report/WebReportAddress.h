#pragma once
// The address of a report on the web report site: the site, "/Server/ReportView.aspx" and the
// query keys in their fixed order, every value percent-encoded (the literal "IsPageBreak='N'"
// stays as the site expects it).

#include <string>

namespace zrv {

struct TWebReportQuery {
    std::string site; // the site's address, without a trailing "/" needed
    std::string userID;
    std::string companyID;
    std::string dbName;
    std::string uiCodePage; // "437", "936" or another
    std::string moduleID;
    std::string extName;
    std::string jobID; // J
    std::string jobKey; // J8
    std::string sendKey; // "YYYYMMDDHHMMSS"
};

// "en" for 437, "zh-CHS" for 936, else "zh-CHT".
std::string WebReportCulture(const std::string& uiCodePage);
std::string WebReportAddress(const TWebReportQuery& query);

} // namespace zrv

/*
 * Builds the report viewer address for a TWebReportQuery, mapping the interface code page to a
 * culture and percent-encoding every query value except that culture.
 */
#include "forms/report/WebReportAddress.h"

#include "platform/HttpGet.h"

namespace zrv {

std::string WebReportCulture(const std::string& uiCodePage)
{
    if (uiCodePage == "437")
        return "en";
    if (uiCodePage == "936")
        return "zh-CHS";
    return "zh-CHT";
}

std::string WebReportAddress(const TWebReportQuery& q)
{
    std::string site = q.site;
    // Every trailing slash is stripped, so "site//" becomes "site" and joins the path with a
    // single slash.
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    const std::string mainTable = q.moduleID + q.jobID + q.jobKey + q.extName;
    return site + "/Server/ReportView.aspx?UserID=" + UrlEncode(q.userID)
        + "&CompanyID=" + UrlEncode(q.companyID) + "&DbName=" + UrlEncode(q.dbName)
        + "&Culture=" + WebReportCulture(q.uiCodePage) + "&ReportID=" + UrlEncode(q.moduleID)
        + "&ExtName=" + UrlEncode(q.extName) + "&MainTable=" + UrlEncode(mainTable)
        + "&IsPageBreak='N'&SendKey=" + UrlEncode(q.sendKey);
}

} // namespace zrv

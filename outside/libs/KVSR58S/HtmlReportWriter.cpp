/*
 * Builds the whole report as one HTML string. It holds a fixed style sheet, company and title,
 * print date with line count and an optional spreadsheet link, and the report conditions. After
 * these come one section per supplier with its lines and subtotal, a separate grand-total table,
 * and the sign-off and footer notes. ReportColumns fixes the columns once, and detail and totals
 * rows both take their cells from that list, so the tables line up. Every piece of model text goes
 * through EscapeMarkup before it enters the page.
 */
#include "HtmlReportWriter.h"

#include "ReportColumns.h"
#include "platform/Markup.h"

namespace zrv {

namespace {

    void Notes(std::string& out, const NoteBlock& block, const char* cls)
    {
        // An empty block adds no element at all, so no empty box is drawn.
        if (block.lines.empty())
            return;
        out += "<div class=\"" + std::string(cls) + "\">";
        for (const auto& line : block.lines)
            out += "<span>" + EscapeMarkup(line) + "</span>";
        out += "</div>\n";
    }

} // namespace

std::string RenderReportHtml(const ReportModel& m, const std::string& spreadsheet)
{
    const auto cols = ReportColumns(m);
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        + EscapeMarkup(m.title)
        + "</title>\n<style>\n"
          "body{font-family:\"WenQuanYi Zen Hei\",\"Noto Sans CJK "
          "SC\",sans-serif;font-size:13px;margin:24px;color:#222}\n"
          "h1{font-size:20px;text-align:center;margin:4px 0}\n"
          ".company{text-align:center;font-size:15px;font-weight:bold}\n"
          ".meta{display:flex;justify-content:space-between;margin:8px 0}\n"
          ".conditions{border:1px solid #999;padding:4px 8px;margin-bottom:12px}\n"
          ".conditions span{display:inline-block;margin-right:24px}\n"
          "table{border-collapse:collapse;width:100%;margin-bottom:12px}\n"
          "th,td{border:1px solid #999;padding:2px 4px;white-space:nowrap}\n"
          "th{background:#e8e8e8}\n"
          "td.num{text-align:right}\n"
          "tr.return td{color:#b00000}\n"
          "tr.subtotal td,tr.total td{font-weight:bold;background:#f4f4f4}\n"
          "h2{font-size:14px;margin:12px 0 4px}\n"
          "section.page-break{page-break-before:always;break-before:page}\n"
          ".signoff{display:flex;justify-content:space-around;margin-top:24px}\n"
          ".footer{margin-top:12px;font-size:12px;color:#444}\n.footer span{display:block}\n"
          "</style>\n</head>\n<body>\n";
    out += "<div class=\"company\">" + EscapeMarkup(m.company) + "</div>\n<h1>"
        + EscapeMarkup(m.title) + "</h1>\n";
    // The link appears only when a spreadsheet name is given, and that name is escaped like every
    // other text.
    out += "<div class=\"meta\"><span>打印日期：" + EscapeMarkup(m.printDate)
        + "</span><span>行数：" + std::to_string(m.totals.lines) + "</span>"
        + (spreadsheet.empty() ? std::string()
                               : "<a class=\"xlsx\" href=\"" + EscapeMarkup(spreadsheet)
                    + "\" download>下载电子表格 (XLSX)</a>")
        + "</div>\n";
    out += "<div class=\"conditions\">报表条件：";
    for (const auto& [label, value] : m.conditions)
        out += "<span>" + EscapeMarkup(label) + "：" + EscapeMarkup(value) + "</span>";
    out += "</div>\n";

    // Each table repeats the column titles, including the separate grand-total table.
    auto header = [&] {
        std::string h = "<tr>";
        for (const auto& c : cols)
            h += "<th>" + EscapeMarkup(c.title) + "</th>";
        return h + "</tr>\n";
    };
    // Columns before the quantity column carry no totals; the label cell covers them.
    const int qtyColumn = ColumnOf(cols, ColumnKind::Quantity);
    // A totals block: the label beside the first row, a row per unit and currency.
    auto totalRows = [&](const std::string& label, const ReportTotals& t, const char* cls) {
        std::string r;
        const size_t rows = TotalsRows(m, t);
        for (size_t row = 0; row < rows; ++row) {
            const auto cells = TotalsRow(cols, m, t, row);
            r += std::string("<tr class=\"") + cls + "\">";
            // Only the first row gets the label cell, and its rowspan covers the rest. With the
            // quantity column at index 3 and two totals rows, the label spans three columns and
            // both rows, and the second row holds only cells 3 onward.
            if (row == 0)
                r += "<td colspan=\"" + std::to_string(qtyColumn) + "\" rowspan=\""
                    + std::to_string(rows) + "\">" + EscapeMarkup(label) + "</td>";
            for (size_t i = static_cast<size_t>(qtyColumn); i < cols.size(); ++i)
                r += std::string("<td") + (cols[i].Numeric() ? " class=\"num\"" : "") + ">"
                    + EscapeMarkup(cells[i].text) + "</td>";
            r += "</tr>\n";
        }
        return r;
    };

    // With no groups, the page still shows this note followed by the grand-total table.
    if (m.groups.empty())
        out += "<p>没有符合条件的进货或退货资料。</p>\n";
    bool first = true;
    for (const auto& g : m.groups) {
        // The page break goes on every section but the first, so when pagePerSupplier is set,
        // printing does not begin with a blank page.
        out += std::string("<section")
            + (!first && m.pagePerSupplier ? " class=\"page-break\"" : "") + ">\n";
        first = false;
        out += "<h2>供应商：" + EscapeMarkup(g.supplier) + " " + EscapeMarkup(g.supplierName)
            + "</h2>\n<table>\n" + header();
        for (const auto& l : g.lines) {
            // Return lines get the return class, which the style sheet above draws in red.
            out += std::string("<tr") + (l.isReturn ? " class=\"return\"" : "") + ">";
            for (const auto& c : cols)
                out += std::string("<td") + (c.Numeric() ? " class=\"num\"" : "") + ">"
                    + EscapeMarkup(c.text(l, m.dateKind)) + "</td>";
            out += "</tr>\n";
        }
        // The subtotal rows close the supplier's own table, below its lines.
        out += totalRows(TotalsLabel("供应商小计", g.totals), g.totals, "subtotal");
        out += "</table>\n</section>\n";
    }
    out += "<table>\n" + header() + totalRows(TotalsLabel("总计", m.totals), m.totals, "total")
        + "</table>\n";
    Notes(out, m.signOff, "signoff");
    Notes(out, m.footer, "footer");
    out += "</body>\n</html>\n";
    return out;
}

} // namespace zrv

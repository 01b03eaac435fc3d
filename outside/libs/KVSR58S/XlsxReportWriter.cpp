/*
 * Writes a ReportModel as a spreadsheet through libxlsxwriter in constant-memory mode, which
 * writes each row to disk as the next begins. Cells must therefore go strictly top to bottom, and
 * Sheet keeps the current row, which only Next moves forward. Sheet also creates one lxw_format
 * per number format and boldness and keeps the first write error, so WriteReportXlsx writes the
 * whole report unchecked and reports a failure after workbook_close. Each column's kind decides
 * whether a line cell is a date, a number with its decimals or text, and totals rows come from
 * TotalsRow.
 */
#include "XlsxReportWriter.h"

#include "ReportColumns.h"

#include <xlsxwriter.h>

#include <map>

namespace zrv {

namespace {

    // The number format that shows `decimals` places: "#,##0.00".
    std::string NumberFormat(int decimals)
    {
        // Example: 3 decimals give "#,##0.000", and 0 or a negative count gives "#,##0".
        return decimals > 0 ? "#,##0." + std::string(static_cast<size_t>(decimals), '0') : "#,##0";
    }

    class Sheet {
    public:
        Sheet(lxw_workbook* book, lxw_worksheet* sheet)
            : book_(book)
            , sheet_(sheet)
        {
        }

        // Formats belong to the workbook until it is closed, so each (number format, bold) pair is
        // made only once. An empty number format with bold gives a bold-only format.
        lxw_format* Format(const std::string& numberFormat, bool bold = false)
        {
            auto& f = formats_[{ numberFormat, bold }];
            if (!f) {
                f = workbook_add_format(book_);
                if (!numberFormat.empty())
                    format_set_num_format(f, numberFormat.c_str());
                if (bold)
                    format_set_bold(f);
            }
            return f;
        }

        void Text(int col, const std::string& text, bool bold = false)
        {
            // An empty text writes no cell at all, which leaves the cell blank.
            if (!text.empty())
                Check(worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(col),
                    text.c_str(), bold ? Format("", true) : nullptr));
        }

        // A figure with its decimals (-1: as many as it has).
        void Number(int col, const Decimal& value, int decimals, bool bold = false)
        {
            // With -1 the decimals come from the value's plain text: "12.500" gives 3 and "7"
            // gives 0. The cell stores a double, so the format only sets how many places are
            // shown.
            if (decimals < 0) {
                const std::string plain = value.PlainText();
                const auto dot = plain.find('.');
                decimals = dot == std::string::npos ? 0 : static_cast<int>(plain.size() - dot - 1);
            }
            Check(worksheet_write_number(sheet_, row_, static_cast<lxw_col_t>(col),
                value.ToDouble(), Format(NumberFormat(decimals), bold)));
        }

        // A compact date "yyyymmdd" as a date; anything else stays text.
        void Date(int col, const std::string& compact)
        {
            // Only exactly eight digits count as a date, read as year, month and day with no time.
            // Anything else, including an empty value, goes through Text.
            const bool valid = compact.size() == 8
                && compact.find_first_not_of("0123456789") == std::string::npos;
            if (!valid)
                return Text(col, compact);
            lxw_datetime d { std::stoi(compact.substr(0, 4)), std::stoi(compact.substr(4, 2)),
                std::stoi(compact.substr(6, 2)), 0, 0, 0 };
            Check(worksheet_write_datetime(
                sheet_, row_, static_cast<lxw_col_t>(col), &d, Format("yyyy/mm/dd")));
        }

        void Next(int rows = 1) { row_ += static_cast<lxw_row_t>(rows); }
        lxw_row_t Row() const { return row_; }
        lxw_error Failure() const { return failure_; }

    private:
        // Only the first error is kept, so the message names the earliest failure and later errors
        // are ignored.
        void Check(lxw_error e)
        {
            if (e != LXW_NO_ERROR && failure_ == LXW_NO_ERROR)
                failure_ = e;
        }

        lxw_workbook* book_;
        lxw_worksheet* sheet_;
        std::map<std::pair<std::string, bool>, lxw_format*> formats_;
        lxw_row_t row_ = 0;
        lxw_error failure_ = LXW_NO_ERROR;
    };

    void WriteLine(
        Sheet& s, const std::vector<ReportColumn>& cols, const ReportModel& m, const ReceiptLine& l)
    {
        // The column index is also the cell column. Price and amount use the decimals stored on
        // the line, local amounts use the model's decimals, and every other kind becomes text
        // through the column's own text function.
        for (size_t i = 0; i < cols.size(); ++i) {
            const int c = static_cast<int>(i);
            switch (cols[i].kind) {
            case ColumnKind::Date:
                s.Date(c, l.date);
                break;
            case ColumnKind::Quantity:
                s.Number(c, l.quantity, -1);
                break;
            case ColumnKind::Price:
                s.Number(c, l.unitPrice, l.priceDecimals);
                break;
            case ColumnKind::Amount:
                s.Number(c, l.amount, l.amountDecimals);
                break;
            case ColumnKind::LocalAmount:
                s.Number(c, l.localAmount, m.localDecimals);
                break;
            default:
                s.Text(c, cols[i].text(l, m.dateKind));
                break;
            }
        }
        s.Next();
    }

    void WriteTotals(Sheet& s, const std::vector<ReportColumn>& cols, const ReportModel& m,
        const std::string& label, const ReportTotals& t)
    {
        // The label goes in column 0 of the first totals row. Text skips empty strings, so an
        // empty first cell leaves the label in place.
        s.Text(0, label, true);
        // TotalsRows says how many rows these totals take. Every cell is bold, and number cells
        // stay numbers.
        for (size_t row = 0; row < TotalsRows(m, t); ++row) {
            const auto cells = TotalsRow(cols, m, t, row);
            for (size_t i = 0; i < cols.size(); ++i) {
                if (cells[i].number)
                    s.Number(static_cast<int>(i), *cells[i].number, cells[i].decimals, true);
                else
                    s.Text(static_cast<int>(i), cells[i].text, true);
            }
            s.Next();
        }
    }

} // namespace

bool WriteReportXlsx(const ReportModel& m, const std::string& path, std::string& error)
{
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE; // rows go straight to disk: reports of any length
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    if (!book) {
        error = "无法写入报表文件 " + path;
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "进退货明细");
    Sheet s(book, sheet);
    const auto cols = ReportColumns(m);

    s.Text(0, m.company, true);
    s.Next();
    s.Text(0, m.title, true);
    s.Next();
    s.Text(0, "打印日期：" + m.printDate);
    s.Next();
    for (const auto& [label, value] : m.conditions) {
        s.Text(0, label + "：");
        s.Text(1, value);
        s.Next();
    }
    for (size_t i = 0; i < cols.size(); ++i)
        s.Text(static_cast<int>(i), cols[i].title, true);
    s.Next();
    // Freezing at the row below the column titles keeps the company, title, conditions and titles
    // in view while scrolling.
    worksheet_freeze_panes(sheet, s.Row(), 0);
    worksheet_set_column(sheet, 0, 0, 12, nullptr);
    worksheet_set_column(sheet, 1, 1, 16, nullptr);
    worksheet_set_column(sheet, 2, static_cast<lxw_col_t>(cols.size() - 1), 12, nullptr);

    if (m.groups.empty()) {
        // With no groups, a single message row stands in for the lines, and the grand totals still
        // follow.
        s.Text(0, "没有符合条件的进货或退货资料。");
        s.Next();
    }
    for (const auto& g : m.groups) {
        // Each supplier gets a heading row, its lines, its subtotal rows and then a blank row.
        s.Text(0, "供应商：" + g.supplier + "  " + g.supplierName, true);
        s.Next();
        for (const auto& l : g.lines)
            WriteLine(s, cols, m, l);
        WriteTotals(s, cols, m, TotalsLabel("供应商小计", g.totals), g.totals);
        s.Next();
    }
    WriteTotals(s, cols, m, TotalsLabel("总计", m.totals), m.totals);
    // The sign-off on one row, as it is signed; the footer a line a row.
    if (!m.signOff.lines.empty()) {
        s.Next();
        for (size_t i = 0; i < m.signOff.lines.size(); ++i)
            s.Text(static_cast<int>(i) * 3, m.signOff.lines[i]);
        s.Next();
    }
    // A blank row separates the footer only when there is one.
    if (!m.footer.lines.empty())
        s.Next();
    for (const auto& line : m.footer.lines) {
        s.Text(0, line);
        s.Next();
    }

    // The workbook is closed even after a write error, so it is finished and freed either way. A
    // write error is reported in preference to a close error.
    const lxw_error written = s.Failure();
    const lxw_error closed = workbook_close(book);
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        error = "无法写入报表文件 " + path + "："
            + lxw_strerror(written != LXW_NO_ERROR ? written : closed);
        return false;
    }
    return true;
}

} // namespace zrv

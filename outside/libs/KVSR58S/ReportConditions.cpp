/*
 * Decodes the report window's condition array into ReportConditions, one element at a time in
 * condition order, and stops at the first element that cannot be read with a message naming it.
 * Reader wraps the array and the caller's error string; its panel, choice, flag and note readers
 * each fetch an element by condition number, check its shape and fill one field. FormatCompactDate
 * and CodeFilter::Describe turn decoded values back into the texts the report prints.
 */
#include "ReportConditions.h"

#include "platform/CodePage.h"
#include "platform/Kvsr58Conditions.h"
#include "platform/RunRequest.h"

#include <cstdio>

namespace zrv {

namespace {

    // Holds references, so it must not outlive the array or error string it was made from; every
    // failing reader sets `error` and returns false.
    struct Reader {
        const Variant& array;
        std::string& error;

        const Variant* Element(TKvsr58Condition c)
        {
            // Condition c sits at LowBound + c - 1: with bounds 1..20 condition 1 is element 1,
            // and with bounds 0..19 it is element 0.
            const int index = array.LowBound() + c - 1;
            if (index > array.HighBound()) {
                error = "条件 " + std::to_string(c) + "（" + Kvsr58Slot(c).what + "）缺少";
                return nullptr;
            }
            return &array[index];
        }

        bool Fail(TKvsr58Condition c, const std::string& why)
        {
            error
                = "条件 " + std::to_string(c) + "（" + Kvsr58Slot(c).what + "）的值不正确：" + why;
            return false;
        }

        // Arrays, NULL and any value that ToString rejects read as "", so callers get an empty
        // text rather than an exception.
        static std::string Text(const Variant& v)
        {
            if (v.IsArray() || v.IsNull())
                return {};
            try {
                return v.ToString();
            } catch (const VariantError&) {
                return {};
            }
        }

        bool Panel(TKvsr58Condition c, CodeFilter& out)
        {
            const Variant* v = Element(c);
            if (!v)
                return false;
            // A panel is a one-dimensional array whose first element is a marker: kRowSep for a
            // range, kListMark for a list.
            if (!v->IsArray() || v->DimCount() != 1 || v->Count() < 1)
                return Fail(c, "应为选择面板的条件值 " + v->Debug());
            const int low = v->LowBound();
            const std::string marker = Text((*v)[low]);
            if (marker == kRowSep) {
                // A range must have exactly three elements: the marker, the begin and the end.
                if (v->Count() != 3)
                    return Fail(c, "区间应有起止两个值 " + v->Debug());
                out.isList = false;
                out.begin = Trim(Text((*v)[low + 1]));
                out.end = Trim(Text((*v)[low + 2]));
                return true;
            }
            if (marker == kListMark) {
                out.isList = true;
                for (int i = low + 1; i <= v->HighBound(); ++i) {
                    const Variant& row = (*v)[i];
                    std::string code;
                    // A list row is either a single value or an array whose first element is the
                    // code. Blank codes are dropped, so a list made only of blanks is inactive.
                    if (row.IsArray()) {
                        if (row.Count() > 0)
                            code = Text(row[row.LowBound()]);
                    } else {
                        code = Text(row);
                    }
                    code = Trim(code);
                    if (!code.empty())
                        out.codes.push_back(code);
                }
                return true;
            }
            return Fail(c, "缺少区间或多选标记 " + v->Debug());
        }

        // The number in the first position must lie in 1 to the slot's choice count; the optional
        // text is taken from the second position when there is one and is otherwise left
        // unchanged.
        bool Choice(TKvsr58Condition c, int& out, std::string* text = nullptr)
        {
            const int count = Kvsr58Slot(c).choices;
            const Variant* v = Element(c);
            if (!v)
                return false;
            if (!v->IsArray() || v->Count() < 1)
                return Fail(c, "应为 [序号, 文字] " + v->Debug());
            try {
                out = (*v)[v->LowBound()].ToInt();
            } catch (const VariantError&) {
                return Fail(c, "序号不是数字 " + v->Debug());
            }
            if (out < 1 || out > count)
                return Fail(c, "序号应在 1 到 " + std::to_string(count) + " 之间");
            if (text && v->Count() > 1)
                *text = Text((*v)[v->LowBound() + 1]);
            return true;
        }

        bool Flag(TKvsr58Condition c, bool& out)
        {
            const Variant* v = Element(c);
            if (!v)
                return false;
            // Case and surrounding spaces are ignored, so " y " reads as Y.
            const std::string t = UpperCase(Trim(Text(*v)));
            if (v->IsArray() || (t != "Y" && t != "N"))
                return Fail(c, "应为 \"Y\" 或 \"N\" " + v->Debug());
            out = t == "Y";
            return true;
        }

        // The second element gives everyPage and the third is skipped; the fourth to sixth are up
        // to three text lines, with blanks dropped, and a shorter array simply yields fewer lines.
        bool Note(TKvsr58Condition c, NoteBlock& out)
        {
            const Variant* v = Element(c);
            if (!v)
                return false;
            if (!v->IsArray() || v->Count() < 2)
                return Fail(c, "应为 [标题, 每页打印, 编号, 三行文字] " + v->Debug());
            const int low = v->LowBound();
            try {
                out.everyPage = (*v)[low + 1].ToBool();
            } catch (const VariantError&) {
                return Fail(c, "每页打印应为是或否 " + v->Debug());
            }
            for (int i = low + 3; i <= v->HighBound() && i <= low + 5; ++i) {
                const std::string line = Trim(Text((*v)[i]));
                if (!line.empty())
                    out.lines.push_back(line);
            }
            return true;
        }
    };

    // Accepts eight digits with a month of 1..12 and a day of 1..31.
    bool IsCompactDate(const std::string& text)
    {
        if (text.size() != 8)
            return false;
        for (char c : text)
            if (c < '0' || c > '9')
                return false;
        const int month = std::stoi(text.substr(4, 2));
        const int day = std::stoi(text.substr(6, 2));
        return month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }

} // namespace

std::string CodeFilter::Describe() const
{
    if (isList) {
        std::string out;
        for (const auto& c : codes)
            out += (out.empty() ? "" : ", ") + c;
        return out;
    }
    // Callers check Active first; with both ends empty this would give "~ ".
    if (begin.empty())
        return "~ " + end;
    if (end.empty())
        return begin + " ~";
    return begin + " ~ " + end;
}

bool ReportConditions::Decode(const Variant& array, ReportConditions& out, std::string& error)
{
    // `out` is reset first, so on failure it holds the defaults plus whatever was read before the
    // failing condition.
    out = ReportConditions {};
    if (!array.IsArray() || array.DimCount() != 1) {
        error = "条件数组不正确：应为一维数组，收到 " + array.Debug();
        return false;
    }
    // Elements beyond kKvsr58Conditions are accepted and ignored.
    if (array.Count() < kKvsr58Conditions) {
        error = "条件数组不正确：应有 " + std::to_string(kKvsr58Conditions) + " 个条件，收到 "
            + std::to_string(array.Count()) + " 个";
        return false;
    }
    Reader r { array, error };
    if (!r.Panel(kcSuppliers, out.suppliers))
        return false;
    if (!r.Choice(kcCategoryMethod, out.categoryMethod, &out.categoryMethodName))
        return false;
    if (!r.Panel(kcCategories, out.categories) || !r.Panel(kcItems, out.items))
        return false;
    if (!r.Choice(kcKind, out.kind))
        return false;
    CodeFilter dates;
    if (!r.Panel(kcDates, dates))
        return false;
    // Dates come as a range panel; a list is refused.
    if (dates.isList)
        return r.Fail(kcDates, "应为日期区间");
    for (const std::string* d : { &dates.begin, &dates.end })
        if (!d->empty() && !IsCompactDate(*d))
            return r.Fail(kcDates, "日期应为 yyyymmdd：" + *d);
    out.dateBegin = dates.begin;
    out.dateEnd = dates.end;
    // Text comparison orders yyyymmdd dates correctly, so reversed ends are swapped rather than
    // refused.
    if (!out.dateBegin.empty() && !out.dateEnd.empty() && out.dateBegin > out.dateEnd)
        std::swap(out.dateBegin, out.dateEnd);
    const Variant* currency = r.Element(kcCurrency);
    if (!currency)
        return false;
    // The currency must be plain text; an empty text means every currency.
    if (currency->IsArray())
        return r.Fail(kcCurrency, "应为文字 " + currency->Debug());
    out.currency = Trim(Reader::Text(*currency));
    if (!r.Flag(kcPagePerSupplier, out.pagePerSupplier) || !r.Flag(kcPrintPrices, out.printPrices)
        || !r.Flag(kcOnlyInventoryItems, out.onlyInventoryItems)
        || !r.Flag(kcOnlyInventoryWarehouses, out.onlyInventoryWarehouses))
        return false;
    if (!r.Panel(kcSupplierClasses, out.supplierClasses) || !r.Panel(kcBuyers, out.buyers)
        || !r.Panel(kcCountries, out.countries) || !r.Panel(kcRegions, out.regions))
        return false;
    if (!r.Choice(kcItemType, out.itemType))
        return false;
    if (!r.Note(kcSignOff, out.signOff) || !r.Note(kcFooter, out.footer))
        return false;
    if (!r.Choice(kcDateKind, out.dateKind))
        return false;
    const Variant* printDate = r.Element(kcPrintDate);
    if (!printDate)
        return false;
    // An empty print date is accepted here; Build then prints `today` instead.
    out.printDate = Trim(Reader::Text(*printDate));
    if (!out.printDate.empty() && !IsCompactDate(out.printDate))
        return r.Fail(kcPrintDate, "日期应为 yyyymmdd：" + out.printDate);
    return true;
}

std::string FormatCompactDate(const std::string& compact, int dateKind)
{
    if (!IsCompactDate(compact))
        return compact;
    const int year = std::stoi(compact.substr(0, 4));
    const std::string mm = compact.substr(4, 2), dd = compact.substr(6, 2);
    char era[16];
    switch (dateKind) {
    case 2:
        return mm + "/" + dd + "/" + compact.substr(0, 4);
    case 3:
        return dd + "/" + mm + "/" + compact.substr(0, 4);
    case 4:
        // Kind 4 keeps the last two digits of year - 1911, so a year of 1911 + 113 prints as "13"
        // in kind 4 and as "113" in kind 5.
        std::snprintf(era, sizeof era, "%02d", (year - 1911) % 100);
        return std::string(era) + "/" + mm + "/" + dd;
    case 5:
        std::snprintf(era, sizeof era, "%03d", year - 1911);
        return std::string(era) + "/" + mm + "/" + dd;
    // Kind 1 and any unknown kind give yyyy/mm/dd.
    default:
        return compact.substr(0, 4) + "/" + mm + "/" + dd;
    }
}

} // namespace zrv

#include "ReportConditions.h"

#include "platform/CodePage.h"
#include "platform/RunRequest.h"

#include <cstdio>

namespace zrv {

namespace {

    struct Reader {
        const Variant& array;
        std::string& error;

        const Variant* Element(int position, const char* what)
        {
            const int index = array.LowBound() + position - 1;
            if (index > array.HighBound()) {
                error = "条件 " + std::to_string(position) + "（" + what + "）缺少";
                return nullptr;
            }
            return &array[index];
        }

        bool Fail(int position, const char* what, const std::string& why)
        {
            error = "条件 " + std::to_string(position) + "（" + what + "）的值不正确：" + why;
            return false;
        }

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

        bool Panel(int position, const char* what, CodeFilter& out)
        {
            const Variant* v = Element(position, what);
            if (!v)
                return false;
            if (!v->IsArray() || v->DimCount() != 1 || v->Count() < 1)
                return Fail(position, what, "应为选择面板的条件值 " + v->Debug());
            const int low = v->LowBound();
            const std::string marker = Text((*v)[low]);
            if (marker == kRowSep) {
                if (v->Count() != 3)
                    return Fail(position, what, "区间应有起止两个值 " + v->Debug());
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
            return Fail(position, what, "缺少区间或多选标记 " + v->Debug());
        }

        bool Choice(
            int position, const char* what, int count, int& out, std::string* text = nullptr)
        {
            const Variant* v = Element(position, what);
            if (!v)
                return false;
            if (!v->IsArray() || v->Count() < 1)
                return Fail(position, what, "应为 [序号, 文字] " + v->Debug());
            try {
                out = (*v)[v->LowBound()].ToInt();
            } catch (const VariantError&) {
                return Fail(position, what, "序号不是数字 " + v->Debug());
            }
            if (out < 1 || out > count)
                return Fail(position, what, "序号应在 1 到 " + std::to_string(count) + " 之间");
            if (text && v->Count() > 1)
                *text = Text((*v)[v->LowBound() + 1]);
            return true;
        }

        bool Flag(int position, const char* what, bool& out)
        {
            const Variant* v = Element(position, what);
            if (!v)
                return false;
            const std::string t = UpperCase(Trim(Text(*v)));
            if (v->IsArray() || (t != "Y" && t != "N"))
                return Fail(position, what, "应为 \"Y\" 或 \"N\" " + v->Debug());
            out = t == "Y";
            return true;
        }

        bool Note(int position, const char* what, NoteBlock& out)
        {
            const Variant* v = Element(position, what);
            if (!v)
                return false;
            if (!v->IsArray() || v->Count() < 2)
                return Fail(position, what, "应为 [标题, 每页打印, 编号, 三行文字] " + v->Debug());
            const int low = v->LowBound();
            try {
                out.everyPage = (*v)[low + 1].ToBool();
            } catch (const VariantError&) {
                return Fail(position, what, "每页打印应为是或否 " + v->Debug());
            }
            for (int i = low + 3; i <= v->HighBound() && i <= low + 5; ++i) {
                const std::string line = Trim(Text((*v)[i]));
                if (!line.empty())
                    out.lines.push_back(line);
            }
            return true;
        }
    };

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
    if (begin.empty())
        return "~ " + end;
    if (end.empty())
        return begin + " ~";
    return begin + " ~ " + end;
}

bool ReportConditions::Decode(const Variant& array, ReportConditions& out, std::string& error)
{
    out = ReportConditions {};
    if (!array.IsArray() || array.DimCount() != 1) {
        error = "条件数组不正确：应为一维数组，收到 " + array.Debug();
        return false;
    }
    if (array.Count() < 20) {
        error = "条件数组不正确：应有 20 个条件，收到 " + std::to_string(array.Count()) + " 个";
        return false;
    }
    Reader r { array, error };
    if (!r.Panel(1, "供应商编号", out.suppliers))
        return false;
    if (!r.Choice(2, "分类方式", 4, out.categoryMethod, &out.categoryMethodName))
        return false;
    if (!r.Panel(3, "类别", out.categories) || !r.Panel(4, "品号", out.items))
        return false;
    if (!r.Choice(5, "进/退打印", 3, out.kind))
        return false;
    CodeFilter dates;
    if (!r.Panel(6, "收/退日期", dates))
        return false;
    if (dates.isList)
        return r.Fail(6, "收/退日期", "应为日期区间");
    for (const std::string* d : { &dates.begin, &dates.end })
        if (!d->empty() && !IsCompactDate(*d))
            return r.Fail(6, "收/退日期", "日期应为 yyyymmdd：" + *d);
    out.dateBegin = dates.begin;
    out.dateEnd = dates.end;
    if (!out.dateBegin.empty() && !out.dateEnd.empty() && out.dateBegin > out.dateEnd)
        std::swap(out.dateBegin, out.dateEnd);
    const Variant* currency = r.Element(7, "币种");
    if (!currency)
        return false;
    if (currency->IsArray())
        return r.Fail(7, "币种", "应为文字 " + currency->Debug());
    out.currency = Trim(Reader::Text(*currency));
    if (!r.Flag(8, "供应商不同自动分页", out.pagePerSupplier)
        || !r.Flag(9, "打印单价金额", out.printPrices)
        || !r.Flag(10, "只打印存货管理", out.onlyInventoryItems)
        || !r.Flag(11, "只打印存货仓", out.onlyInventoryWarehouses))
        return false;
    if (!r.Panel(12, "供应商分类", out.supplierClasses) || !r.Panel(13, "采购人员", out.buyers)
        || !r.Panel(14, "国家编号", out.countries) || !r.Panel(15, "地区编号", out.regions))
        return false;
    if (!r.Choice(16, "类型", 3, out.itemType))
        return false;
    if (!r.Note(17, "签核", out.signOff) || !r.Note(18, "页脚", out.footer))
        return false;
    if (!r.Choice(19, "日期类型", 5, out.dateKind))
        return false;
    const Variant* printDate = r.Element(20, "打印日期");
    if (!printDate)
        return false;
    out.printDate = Trim(Reader::Text(*printDate));
    if (!out.printDate.empty() && !IsCompactDate(out.printDate))
        return r.Fail(20, "打印日期", "日期应为 yyyymmdd：" + out.printDate);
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
        std::snprintf(era, sizeof era, "%02d", (year - 1911) % 100);
        return std::string(era) + "/" + mm + "/" + dd;
    case 5:
        std::snprintf(era, sizeof era, "%03d", year - 1911);
        return std::string(era) + "/" + mm + "/" + dd;
    default:
        return compact.substr(0, 4) + "/" + mm + "/" + dd;
    }
}

} // namespace zrv

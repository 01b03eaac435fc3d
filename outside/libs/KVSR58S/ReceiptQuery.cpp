#include "ReceiptQuery.h"

#include "DemoDatabase.h"

#include <cmath>

namespace zrv {

namespace {

    struct Sql {
        std::string where;
        std::vector<std::string> params;

        std::string Param(const std::string& value)
        {
            params.push_back(value);
            return "?" + std::to_string(params.size());
        }

        void And(const std::string& clause)
        {
            where += (where.empty() ? " WHERE " : " AND ") + clause;
        }

        // Codes compare without regard to case, as the company's codes do everywhere.
        void Codes(const std::string& column, const CodeFilter& f)
        {
            if (!f.Active())
                return;
            const std::string col = "UPPER(COALESCE(" + column + ", ''))";
            if (f.isList) {
                std::string in;
                for (const auto& code : f.codes)
                    in += (in.empty() ? "" : ", ") + ("UPPER(" + Param(code) + ")");
                And(col + " IN (" + in + ")");
                return;
            }
            if (!f.begin.empty())
                And(col + " >= UPPER(" + Param(f.begin) + ")");
            if (!f.end.empty())
                And(col + " <= UPPER(" + Param(f.end) + ")");
        }
    };

    std::string Text(const Variant& v)
    {
        return v.IsText() ? v.ToString() : v.IsEmpty() ? "" : v.ToString();
    }
    double Number(const Variant& v) { return v.IsNumeric() ? v.ToDouble() : 0.0; }

    std::string Lookup(const DemoDatabase& db, const std::string& sql, const std::string& key)
    {
        const auto rows = db.Query(sql, { key }, 1, true);
        return rows.empty() || rows[0].empty() ? std::string() : Text(rows[0][0]);
    }

    const char* KindText(int kind) { return kind == 1 ? "进货" : kind == 2 ? "退货" : "全部"; }
    const char* ItemTypeText(int type)
    {
        return type == 1 ? "工程品号" : type == 2 ? "正式品号" : "全部";
    }

} // namespace

ReportModel TReceiptQuery::Build(const DemoDatabase& db, const ReportConditions& c,
    const std::string& company, const std::string& codePage, const std::string& today)
{
    ReportModel m;
    // The report's title from the program table, in the interface's language.
    const char* titleColumn = codePage == "950" ? "MB007" : codePage == "437" ? "MB009" : "MB002";
    m.title = Lookup(
        db, std::string("SELECT ") + titleColumn + " FROM ADMMB WHERE MB001 = ?1", "KVSR58");
    if (m.title.empty())
        m.title = "进退货明细表(依供应商)";
    m.company = Lookup(db, "SELECT MA002 FROM CMSMA WHERE MA001 = ?1", company);
    if (m.company.empty())
        m.company = company;
    m.dateKind = c.dateKind;
    m.printDate = FormatCompactDate(c.printDate.empty() ? today : c.printDate, c.dateKind);
    m.printPrices = c.printPrices;
    m.pagePerSupplier = c.pagePerSupplier;
    m.signOff = c.signOff;
    m.footer = c.footer;

    // The conditions as a reader of the report needs them: what is restricted, and the two
    // choices every report makes (receipts or returns, and the dates).
    auto add = [&](const char* label, const std::string& value) {
        m.conditions.emplace_back(label, value);
    };
    const std::string from = c.dateBegin.empty() ? "" : FormatCompactDate(c.dateBegin, c.dateKind);
    const std::string to = c.dateEnd.empty() ? "" : FormatCompactDate(c.dateEnd, c.dateKind);
    add("收/退日期", from.empty() && to.empty() ? "全部" : from + " ~ " + to);
    add("进/退", KindText(c.kind));
    if (c.suppliers.Active())
        add("供应商", c.suppliers.Describe());
    if (c.categories.Active())
        add(("类别("
                + (c.categoryMethodName.empty() ? std::to_string(c.categoryMethod)
                                                : c.categoryMethodName)
                + ")")
                .c_str(),
            c.categories.Describe());
    if (c.items.Active())
        add("品号", c.items.Describe());
    if (!c.currency.empty())
        add("币种", c.currency);
    if (c.supplierClasses.Active())
        add("供应商分类", c.supplierClasses.Describe());
    if (c.buyers.Active())
        add("采购人员", c.buyers.Describe());
    if (c.countries.Active())
        add("国家", c.countries.Describe());
    if (c.regions.Active())
        add("地区", c.regions.Describe());
    if (c.itemType != 3)
        add("品号类型", ItemTypeText(c.itemType));
    if (c.onlyInventoryItems)
        add("存货管理", "只打印存货管理品号");
    if (c.onlyInventoryWarehouses)
        add("仓库", "只打印存货仓");

    Sql q;
    q.Codes("g.TG005", c.suppliers);
    if (c.categories.Active())
        q.Codes("b.MB00" + std::to_string(4 + c.categoryMethod), c.categories);
    q.Codes("h.TH004", c.items);
    if (c.kind == 1 || c.kind == 2)
        q.And("g.TG003 = " + q.Param(std::to_string(c.kind)));
    if (!c.dateBegin.empty())
        q.And("g.TG004 >= " + q.Param(c.dateBegin));
    if (!c.dateEnd.empty())
        q.And("g.TG004 <= " + q.Param(c.dateEnd));
    if (!c.currency.empty())
        q.And("UPPER(g.TG006) = UPPER(" + q.Param(c.currency) + ")");
    q.Codes("a.MA004", c.supplierClasses);
    q.Codes("g.TG008", c.buyers);
    q.Codes("a.MA005", c.countries);
    q.Codes("a.MA006", c.regions);
    if (c.itemType == 1 || c.itemType == 2)
        q.And("b.MB025 = " + q.Param(std::to_string(c.itemType)));
    if (c.onlyInventoryItems)
        q.And("b.MB034 = 'Y'");
    if (c.onlyInventoryWarehouses)
        q.And("w.MC003 = 'Y'");

    const std::string sql = "SELECT g.TG001, g.TG002, h.TH003, g.TG003, g.TG004, g.TG005,"
                            " COALESCE(a.MA002, ''), h.TH004, COALESCE(b.MB002, ''),"
                            " COALESCE(b.MB003, ''), COALESCE(b.MB004, ''), h.TH005,"
                            " COALESCE(w.MC002, ''), g.TG006, g.TG007, g.TG008,"
                            " COALESCE(k.MK002, ''), h.TH006, h.TH007, h.TH008,"
                            " COALESCE(f.MF003, 4), COALESCE(f.MF004, 2)"
                            " FROM PURTH h JOIN PURTG g ON g.TG001 = h.TH001 AND g.TG002 = h.TH002"
                            " LEFT JOIN PURMA a ON a.MA001 = g.TG005"
                            " LEFT JOIN INVMB b ON b.MB001 = h.TH004"
                            " LEFT JOIN CMSMC w ON w.MC001 = h.TH005"
                            " LEFT JOIN CMSMK k ON k.MK001 = g.TG008"
                            " LEFT JOIN CMSMF f ON f.MF001 = g.TG006"
        + q.where + " ORDER BY UPPER(g.TG005), g.TG004, g.TG001, g.TG002, h.TH003";

    const auto rows = db.Query(sql, q.params, static_cast<size_t>(-1), true);
    for (const auto& r : rows) {
        ReceiptLine l;
        l.docType = Text(r[0]);
        l.docNo = Text(r[1]);
        l.seq = Text(r[2]);
        l.isReturn = Text(r[3]) == "2";
        l.date = Text(r[4]);
        const std::string supplier = Text(r[5]);
        l.item = Text(r[7]);
        l.itemName = Text(r[8]);
        l.model = Text(r[9]);
        l.unit = Text(r[10]);
        l.warehouse = Text(r[11]);
        l.warehouseName = Text(r[12]);
        l.currency = Text(r[13]);
        const double rate = Number(r[14]);
        l.buyer = Text(r[15]);
        l.buyerName = Text(r[16]);
        const double sign = l.isReturn ? -1.0 : 1.0;
        l.quantity = sign * Number(r[17]);
        l.unitPrice = Number(r[18]);
        l.amount = sign * Number(r[19]);
        l.localAmount = std::round(l.amount * rate * 100.0) / 100.0;
        l.priceDecimals = static_cast<int>(Number(r[20]));
        l.amountDecimals = static_cast<int>(Number(r[21]));
        if (m.groups.empty() || m.groups.back().supplier != supplier) {
            m.groups.push_back({});
            m.groups.back().supplier = supplier;
            m.groups.back().supplierName = Text(r[6]);
        }
        SupplierGroup& g = m.groups.back();
        g.quantity += l.quantity;
        g.localAmount += l.localAmount;
        (l.isReturn ? g.returns : g.receipts)++;
        m.quantity += l.quantity;
        m.localAmount += l.localAmount;
        ++m.lineCount;
        g.lines.push_back(std::move(l));
    }
    return m;
}

} // namespace zrv

/*
 * Turns decoded report conditions into one parameterised SQL query over receipt lines joined to
 * their document headers, runs it through the database reader and folds the rows into a
 * ReportModel. Sql builds the WHERE text and its parameter list together, so each ?N in the text
 * matches the Nth pushed value. Rows arrive sorted by the upper-cased supplier code, so Build
 * opens a new SupplierGroup whenever that key changes and adds each line to both the group's
 * totals and the grand totals through ReportTotals::Add. Title, company name and local currency
 * come from separate lookups made before the main query.
 */
#include "ReceiptQuery.h"

#include "HostDatabaseReader.h"

#include <algorithm>
#include <set>

namespace zrv {

namespace {

    // Holds the WHERE clause and the values bound to it; params must grow only through Param so
    // that placeholder numbers stay in step with the vector's order.
    struct Sql {
        std::string where;
        std::vector<std::string> params;

        // Appends the value and returns its 1-based placeholder: the first call gives "?1", the
        // third "?3".
        std::string Param(const std::string& value)
        {
            params.push_back(value);
            return "?" + std::to_string(params.size());
        }

        // The first clause is opened with WHERE and later ones are joined with AND; an empty
        // `where` means no clause has been added yet.
        void And(const std::string& clause)
        {
            where += (where.empty() ? " WHERE " : " AND ") + clause;
        }

        // Codes compare without regard to case, as the company's codes do everywhere.
        void Codes(const std::string& column, const CodeFilter& f)
        {
            // An inactive filter (an empty list, or a range with both ends empty) adds nothing.
            if (!f.Active())
                return;
            // NULL becomes an empty string, so a row without a code still takes part in
            // comparisons: with only an end given, '' <= end holds and such rows are kept.
            const std::string col = "UPPER(COALESCE(" + column + ", ''))";
            // A list becomes IN (UPPER(?n), ...), with each code bound as its own parameter, so
            // {"a","b"} adds two parameters.
            if (f.isList) {
                std::string in;
                for (const auto& code : f.codes)
                    in += (in.empty() ? "" : ", ") + ("UPPER(" + Param(code) + ")");
                And(col + " IN (" + in + ")");
                return;
            }
            // Each end that is present adds one inclusive clause; an open end adds none.
            if (!f.begin.empty())
                And(col + " >= UPPER(" + Param(f.begin) + ")");
            if (!f.end.empty())
                And(col + " <= UPPER(" + Param(f.end) + ")");
        }
    };

    // An empty variant reads as ""; every other value reads as its string form.
    std::string Text(const Variant& v)
    {
        return v.IsText() ? v.ToString() : v.IsEmpty() ? "" : v.ToString();
    }
    // Values that are not numeric give the fallback; numbers are truncated toward zero by the
    // cast.
    int Integer(const Variant& v, int fallback)
    {
        return v.IsNumeric() ? static_cast<int>(v.ToDouble()) : fallback;
    }

    // A figure read as the database's decimal text (the query casts it): NULL counts as zero,
    // anything else that is not a number stops the report rather than printing a wrong figure.
    Decimal Figure(const Variant& v, const char* what, const ReceiptLine& l)
    {
        const std::string text = Text(v);
        if (text.empty())
            return {};
        if (const auto d = Decimal::Parse(text))
            return *d;
        // The message names the document and line, so the fields used by DocumentText and seq must
        // already be filled when Figure is called.
        throw HostDatabaseError(std::string("单据 ") + l.DocumentText() + " 第 " + l.seq + " 行的"
            + what + "不是数值：" + text);
    }

    // Returns the first column of the first row as text, or "" when there is no row or no column;
    // callers treat "" as not found and fall back.
    std::string Lookup(const HostDatabaseReader& db, const std::string& sql, const std::string& key)
    {
        const auto rows = db.Query(sql, { key }, 1);
        return rows.empty() || rows[0].empty() ? std::string() : Text(rows[0][0]);
    }

    // Only 1 and 2 have their own text; any other value reads as all.
    const char* KindText(int kind) { return kind == 1 ? "进货" : kind == 2 ? "退货" : "全部"; }
    const char* ItemTypeText(int type)
    {
        return type == 1 ? "工程品号" : type == 2 ? "正式品号" : "全部";
    }

} // namespace

// Reads the heading data first, then lists the conditions in display order, then builds and runs
// the line query; a HostDatabaseError from a lookup, the query or Figure propagates, and no model
// is returned.
ReportModel TReceiptQuery::Build(const HostDatabaseReader& db, const ReportConditions& c,
    const std::string& company, const std::string& codePage, const std::string& today)
{
    ReportModel m;
    // The report's title from the program table, in the interface's language.
    const char* titleColumn = codePage == "950" ? "MB007" : codePage == "437" ? "MB009" : "MB002";
    m.title = Lookup(
        db, std::string("SELECT ") + titleColumn + " FROM ADMMB WHERE MB001 = ?1", "KVSR58");
    // An empty title, whether from no row or an empty column, falls back to the built-in name.
    if (m.title.empty())
        m.title = "进退货明细表(依供应商)";
    m.company = Lookup(db, "SELECT MA002 FROM CMSMA WHERE MA001 = ?1", company);
    // Without a company name, the company code itself is printed.
    if (m.company.empty())
        m.company = company;
    m.dateKind = c.dateKind;
    // An empty print date means `today`; both are formatted in the chosen kind, for example kind 3
    // turns yyyymmdd into dd/mm/yyyy.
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
    // With only an end date the value reads " ~ " followed by that date; with neither date it
    // reads "全部".
    add("收/退日期", from.empty() && to.empty() ? "全部" : from + " ~ " + to);
    add("进/退", KindText(c.kind));
    // Filters appear in the list only when they restrict something; an inactive filter and
    // itemType 3 are left out.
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
    // Category method n filters column MB00(4+n): method 1 uses MB005 and method 4 uses MB008.
    if (c.categories.Active())
        q.Codes("b.MB00" + std::to_string(4 + c.categoryMethod), c.categories);
    q.Codes("h.TH004", c.items);
    // Kind 3 (both) adds no clause; otherwise the kind is bound as the text "1" or "2".
    if (c.kind == 1 || c.kind == 2)
        q.And("g.TG003 = " + q.Param(std::to_string(c.kind)));
    // Dates compare as yyyymmdd text, which sorts like the dates themselves; Decode has already
    // swapped reversed ends.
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
    // These fixed clauses take no parameter.
    if (c.onlyInventoryItems)
        q.And("b.MB034 = 'Y'");
    if (c.onlyInventoryWarehouses)
        q.And("w.MC003 = 'Y'");

    // Figures come as decimal text, never through a binary double. Suppliers group and sort by
    // the same upper-cased code, so "v0001" and "V0001" are one supplier.
    const std::string sql = "SELECT g.TG001, g.TG002, h.TH003, g.TG003, g.TG004,"
                            " COALESCE(a.MA001, g.TG005), COALESCE(a.MA002, ''), h.TH004,"
                            " COALESCE(b.MB002, ''), COALESCE(b.MB003, ''), COALESCE(b.MB004, ''),"
                            " h.TH005, COALESCE(w.MC002, ''), UPPER(g.TG006),"
                            " CAST(g.TG007 AS TEXT), g.TG008, COALESCE(k.MK002, ''),"
                            " CAST(h.TH006 AS TEXT), CAST(h.TH007 AS TEXT), CAST(h.TH008 AS TEXT),"
                            " f.MF003, f.MF004, UPPER(g.TG005)"
                            " FROM PURTH h JOIN PURTG g ON g.TG001 = h.TH001 AND g.TG002 = h.TH002"
                            " LEFT JOIN PURMA a ON a.MA001 = g.TG005"
                            " LEFT JOIN INVMB b ON b.MB001 = h.TH004"
                            " LEFT JOIN CMSMC w ON w.MC001 = h.TH005"
                            " LEFT JOIN CMSMK k ON k.MK001 = g.TG008"
                            " LEFT JOIN CMSMF f ON f.MF001 = g.TG006"
        + q.where + " ORDER BY UPPER(g.TG005), g.TG004, g.TG001, g.TG002, h.TH003";

    // The local currency is the one booked at rate 1; its amount decimals round local amounts.
    const auto local = db.Query(
        "SELECT UPPER(MF001), MF004 FROM CMSMF WHERE MF005 = 1 ORDER BY MF001 LIMIT 1", {}, 1);
    // Without a currency at rate 1, the model keeps its default local currency and decimals; a
    // non-numeric MF004 gives 2.
    if (!local.empty()) {
        m.localCurrency = Text(local[0][0]);
        m.localDecimals = Integer(local[0][1], 2);
    }

    // Columns are read by position, so each index below must follow the SELECT list; r[22], the
    // upper-cased supplier code, serves only as the group key.
    const auto rows = db.Query(sql, q.params);
    std::string groupKey;
    // Holds the documents already seen in the current group. The same first-line flag goes to the
    // grand totals, which relies on every line of a document carrying the same key: the key comes
    // from the header's TG005.
    std::set<std::string> groupDocuments;
    for (const auto& r : rows) {
        ReceiptLine l;
        l.docType = Text(r[0]);
        l.docNo = Text(r[1]);
        l.seq = Text(r[2]);
        // Only TG003 = "2" marks a return; any other value counts as a receipt.
        l.isReturn = Text(r[3]) == "2";
        l.date = Text(r[4]);
        l.item = Text(r[7]);
        l.itemName = Text(r[8]);
        l.model = Text(r[9]);
        l.unit = Text(r[10]);
        l.warehouse = Text(r[11]);
        l.warehouseName = Text(r[12]);
        l.currency = Text(r[13]);
        l.buyer = Text(r[15]);
        l.buyerName = Text(r[16]);
        // An unknown currency keeps the common decimals.
        l.priceDecimals = std::clamp(Integer(r[20], 4), 0, 6);
        // Both decimal counts are held to 0..6, so a table value of 8 prints with 6.
        l.amountDecimals = std::clamp(Integer(r[21], 2), 0, 6);
        // docType, docNo and seq are set above because Figure's error message uses them.
        const Decimal rate = Figure(r[14], "汇率", l);
        // Returns make quantity and amount negative; the unit price keeps its sign.
        const Decimal sign = Decimal::FromUnits(l.isReturn ? -1 : 1);
        l.quantity = sign * Figure(r[17], "数量", l);
        l.unitPrice = Figure(r[18], "单价", l).Rounded(l.priceDecimals);
        l.amount = (sign * Figure(r[19], "金额", l)).Rounded(l.amountDecimals);
        // The local amount is computed from the already rounded amount and then rounded to the
        // local decimals; for example, 12.34 at rate 7 gives 86.38.
        l.localAmount = (l.amount * rate).Rounded(m.localDecimals);

        const std::string key = Text(r[22]);
        // A new group starts on the first row and whenever the key changes; the printed code and
        // name come from the group's first row.
        if (m.groups.empty() || key != groupKey) {
            groupKey = key;
            groupDocuments.clear();
            m.groups.push_back({});
            m.groups.back().supplier = Text(r[5]);
            m.groups.back().supplierName = Text(r[6]);
        }
        SupplierGroup& g = m.groups.back();
        // The insert's second value is true only the first time a document appears in this group.
        const bool newDocument = groupDocuments.insert(l.DocumentText()).second;
        g.totals.Add(l, newDocument);
        m.totals.Add(l, newDocument);
        // The line is moved only after both Add calls have read it.
        g.lines.push_back(std::move(l));
    }
    return m;
}

// Sums by key with a linear search, keeping first-seen order; a new key takes the line's decimals,
// so a currency's decimals come from its first line. TotalsRow does not use the 0 given for
// quantities: it gives quantity cells -1.
void ReportTotals::Add(const ReceiptLine& l, bool newDocument)
{
    auto add = [](std::vector<KeyedSum>& sums, const std::string& key, const Decimal& value,
                   int decimals) {
        for (auto& s : sums)
            if (s.key == key) {
                s.sum += value;
                return;
            }
        sums.push_back({ key, value, decimals });
    };
    add(quantities, l.unit, l.quantity, 0);
    add(amounts, l.currency, l.amount, l.amountDecimals);
    localAmount += l.localAmount;
    ++lines;
    // Each document is counted once, as a receipt or a return according to the line that first
    // brought it in.
    if (newDocument)
        ++(l.isReturn ? returnDocuments : receiptDocuments);
}

} // namespace zrv

/*
 * Serves the host's lookup-window calls. F2GetData finds a catalog entry for a table and kind,
 * runs its SQL, hands titles, captions and rows to the LookupAnswerer, and returns the chosen
 * rows. ShowInputDay and GetPhrase pass a date request and a user's phrases to the same answerer.
 * The helpers read argument elements leniently, so a missing or ill-typed element becomes empty,
 * false or 0 rather than raising.
 */
#include "HostLookupWindow.h"

#include "DemoDatabase.h"
#include "HostTexts.h"
#include "HostValidator.h"
#include "LookupCatalog.h"

#include "platform/CodePage.h"

namespace zrv {

namespace {

    // Element i of an argument array counted from its low bound; unassigned when missing.
    Variant Element(const Variant& array, int i)
    {
        if (!array.IsArray() || array.DimCount() != 1
            || i >= static_cast<int>(array.Items().size()))
            return {};
        return array.Items()[static_cast<size_t>(i)];
    }

    std::string Text(const Variant& v)
    {
        return v.IsArray() || v.IsNull() ? std::string() : v.ToString();
    }

    bool Flag(const Variant& v)
    {
        try {
            // A value that cannot convert raises VariantError, which counts as false.
            return !v.IsArray() && !v.IsNull() && v.ToBool();
        } catch (const VariantError&) {
            return false;
        }
    }

    int64_t Handle(const Variant& v)
    {
        try {
            // Only numeric values count as window handles, so text such as "123" gives 0.
            return v.IsNumeric() ? v.ToInt64() : 0;
        } catch (const VariantError&) {
            return 0;
        }
    }

} // namespace

HostLookupWindow::HostLookupWindow(
    std::shared_ptr<DemoDatabase> db, std::shared_ptr<LookupAnswerer> answerer)
    : db_(std::move(db))
    , answerer_(std::move(answerer))
{
    AddMethod("F2GetData", [this](std::span<Variant> args) { return F2GetData(args); });
    AddMethod("ShowInputDay", [this](std::span<Variant> args) { return ShowInputDay(args); });
    AddMethod("GetPhrase", [this](std::span<Variant> args) { return GetPhrase(args); });
}

Variant HostLookupWindow::F2GetData(std::span<Variant> args)
{
    NeedArgs("F2GetData", args, 1);
    const Variant& request = args[0];
    if (!request.IsArray())
        throw AutomationError("F2GetData: the lookup request must be an array");
    LookupQuestion q;
    // The request is read by position: 0 table, 1 kind, 2 parameters, 3 multiple choice, 4 filter,
    // 7 parent window.
    q.table = Text(Element(request, 0));
    q.kind = Text(Element(request, 1));
    const CatalogEntry* entry = LookupCatalog::Lookup(q.table, q.kind);
    if (!entry)
        throw AutomationError("F2GetData: no lookup for table " + q.table + ", kind " + q.kind);
    std::vector<DemoDatabase::Row> rows;
    try {
        // The catalog SQL runs before the dialog opens, and its parameters come from element 2
        // through HostValidator::Parameters.
        rows = db_->Query(entry->sql, HostValidator::Parameters(Element(request, 2)));
    } catch (const DemoDatabaseError& e) {
        throw AutomationError("F2GetData: " + std::string(e.what()));
    }
    q.multiple = Flag(Element(request, 3));
    q.filter = Trim(Text(Element(request, 4)));
    q.parentWindow = Handle(Element(request, 7));
    // The host speaks the installation's interface language.
    const std::string language = HostLanguage();
    q.title = HostText(entry->title, language);
    for (const std::string& caption : entry->captions)
        q.captions.push_back(HostText(caption, language));
    for (const auto& row : rows) {
        std::vector<std::string> cells;
        // The dialog gets text cells, while the answer returns the original Variants of the chosen
        // rows.
        for (const Variant& v : row)
            cells.push_back(v.ToString());
        q.rows.push_back(std::move(cells));
    }

    const std::vector<size_t> chosen = answerer_->ChooseRows(q);
    std::vector<Variant> answer;
    // Indexes past the last row are dropped. If nothing is chosen, an unassigned Variant is
    // returned.
    for (size_t i : chosen)
        if (i < rows.size())
            answer.push_back(Variant::ArrayOf(rows[i]));
    if (answer.empty())
        return {};
    return Variant::ArrayOf(answer);
}

Variant HostLookupWindow::ShowInputDay(std::span<Variant> args)
{
    NeedArgs("ShowInputDay", args, 1);
    const Variant& request = args[0];
    // Element 0 is the flag and element 1 the start date text. A request that is not an array
    // gives an empty start and false.
    const std::string start = Trim(Text(Element(request, 1)));
    return Variant::Wide(answerer_->ChooseDate(start, Flag(Element(request, 0)), 0));
}

Variant HostLookupWindow::GetPhrase(std::span<Variant> args)
{
    NeedArgs("GetPhrase", args, 1);
    const std::string user = Trim(Text(args[0]));
    std::vector<std::string> phrases;
    try {
        // ORDER BY USERID = '*' sorts the user's own phrases (0) before the '*' ones (1), each
        // group by SEQ.
        for (const auto& row : db_->Query(
                 "SELECT PHRASE FROM PHRASE WHERE USERID IN (?1, '*') ORDER BY USERID = '*', SEQ",
                 { user }))
            phrases.push_back(row[0].ToString());
    } catch (const DemoDatabaseError& e) {
        throw AutomationError("GetPhrase: " + std::string(e.what()));
    }
    // The parent window handle is the third argument, read only when there are at least three.
    return Variant::Wide(answerer_->ChoosePhrase(phrases, args.size() > 2 ? Handle(args[2]) : 0));
}

} // namespace zrv

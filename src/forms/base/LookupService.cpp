/*
 * Calls the host's lookup-window object and turns its variant answers into rows of texts for edits
 * and selection panels. The instance methods each check Available first and return an empty value
 * instead of calling a missing object; errors from the host calls themselves pass to the caller.
 * Request builds the fixed-position array that Lookup sends with the stored identity. Rows is the
 * single reader of answers: Columns trims its rows, EditText takes the first row, and ApplyToPanel
 * routes either into the panel's edits or its list.
 */
#include "forms/base/LookupService.h"

#include "controls/SelectPnl.h"
#include "forms/base/HostCalls.h"
#include "lib/DateTexts.h"
#include "platform/CodePage.h"

namespace zrv {

namespace {

    // A value of an answer as text; what has no text (arrays, objects, errors) reads as empty.
    std::string ValueText(const Variant& v)
    {
        // Conversion errors on exotic values are swallowed, so one bad cell blanks that value
        // instead of failing the whole answer.
        if (v.IsEmpty() || v.IsNull() || v.IsArray())
            return {};
        try {
            return v.ToString();
        } catch (const VariantError&) {
            return {};
        }
    }

    // One value per element; an element that is itself an array reads as empty through ValueText.
    TLookupRow RowOf(const Variant& v)
    {
        TLookupRow row;
        if (v.IsArray())
            for (const Variant& item : v.Items())
                row.push_back(ValueText(item));
        else
            row.push_back(ValueText(v));
        return row;
    }

    std::string Joined(const TLookupRow& values, const std::string& separator)
    {
        std::string out;
        // The separator goes only between values: {"A","B"} with "-" gives "A-B", and a single
        // value gives itself.
        for (size_t i = 0; i < values.size(); ++i)
            out += (i ? separator : std::string()) + values[i];
        return out;
    }

} // namespace

TLookupService::TLookupService(Variant lookupObject, TLookupIdentity identity)
    : lookup_(std::move(lookupObject))
    , identity_(std::move(identity))
{
}

Variant TLookupService::Request(const std::string& table, const std::string& kind,
    const Variant& conditions, bool multiple, const Variant& extra, const TLookupIdentity& identity)
{
    // Bounds 0 to 18 make the 19 positions; positions 8, 9 and 11 to 13 are always 1, false and
    // empty texts, and the rest come from the arguments and identity.
    Variant r = Variant::Array(0, 18);
    r[0] = Variant(table);
    r[1] = Variant(kind);
    r[2] = conditions;
    r[3] = Variant(multiple);
    r[4] = extra;
    r[5] = Variant(identity.CompanyID);
    r[6] = Variant(identity.DbName);
    r[7] = Variant(identity.Window);
    r[8] = Variant(1);
    r[9] = Variant(false);
    r[10] = Variant(identity.ProductID);
    r[11] = Variant(std::string());
    r[12] = Variant(std::string());
    r[13] = Variant(std::string());
    r[14] = Variant(identity.BaseLimited);
    r[15] = Variant(identity.RightFlag8);
    r[16] = Variant(identity.RightFlag7);
    r[17] = identity.HostObject;
    r[18] = Variant(identity.UserID);
    return r;
}

Variant TLookupService::Lookup(const std::string& table, const std::string& kind,
    const Variant& conditions, bool multiple, const Variant& extra) const
{
    if (!Available())
        return {};
    return HostCalls::F2GetData(
        lookup_, Request(table, kind, conditions, multiple, extra, identity_));
}

std::string TLookupService::PickDay(const std::string& start, bool localEra) const
{
    if (!Available())
        return {};
    // The day's text is trimmed before it is returned.
    return Trim(ValueText(HostCalls::ShowInputDay(lookup_, localEra, start, identity_.DbName)));
}

std::string TLookupService::PickPhrase() const
{
    if (!Available())
        return {};
    return ValueText(
        HostCalls::GetPhrase(lookup_, identity_.UserID, identity_.DbName, identity_.Window));
}

std::vector<TLookupRow> TLookupService::Rows(const Variant& answer)
{
    std::vector<TLookupRow> rows;
    if (!answer.IsArray()) {
        const std::string text = ValueText(answer);
        if (!text.empty())
            rows.push_back({ text });
        return rows;
    }
    // An empty array yields no rows, before its dimensions are looked at.
    if (answer.Items().empty())
        return rows;
    if (answer.DimCount() == 2) {
        // The first index walks rows and the second walks columns, so a [0..2][0..1] answer gives
        // three rows of two values.
        for (int r = answer.LowBound(1); r <= answer.HighBound(1); ++r) {
            TLookupRow row;
            for (int c = answer.LowBound(2); c <= answer.HighBound(2); ++c)
                row.push_back(ValueText(answer.At(r, c)));
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // Only the first element decides the shape: if it is not an array the whole array is one row,
    // otherwise every element goes through RowOf.
    if (!answer.Items().front().IsArray()) {
        rows.push_back(RowOf(answer));
        return rows;
    }
    for (const Variant& item : answer.Items())
        rows.push_back(RowOf(item));
    return rows;
}

TLookupRow TLookupService::Columns(const TLookupRow& row, bool allColumns)
{
    if (allColumns || row.size() <= 4)
        return row;
    // A row of six values keeps its first four; rows of four or fewer come back unchanged.
    return TLookupRow(row.begin(), row.begin() + 4);
}

std::optional<std::string> TLookupService::EditText(
    const Variant& answer, bool useDiscard, const std::string& discard, bool allColumns)
{
    const std::vector<TLookupRow> rows = Rows(answer);
    if (rows.empty())
        return std::nullopt;
    if (useDiscard)
        return Joined(Columns(rows.front(), allColumns), discard);
    // Without the separator the edit takes the first row's first value, its code; an empty first
    // row gives an empty text rather than nothing.
    return rows.front().empty() ? std::string() : rows.front().front();
}

bool TLookupService::ApplyToPanel(
    TSelectPanel* panel, TWinControl* control, const Variant& answer, bool allColumns)
{
    if (!panel || !control)
        return false;
    // For the list, each row becomes one list row, joined into a single value when the panel uses
    // a separator; rows with no values are skipped.
    if (control == panel->ListBox()) {
        for (const TLookupRow& row : Rows(answer)) {
            const TLookupRow values = Columns(row, allColumns);
            if (values.empty())
                continue;
            if (panel->UseDiscard())
                panel->AddListRow({ Joined(values, panel->Discard()) });
            else
                panel->AddListRow(values);
        }
        return true;
    }
    if (control != panel->edBegin() && control != panel->edFinal())
        return false;
    // When nothing was chosen neither edit is changed, but the control was still recognised, so
    // true is returned.
    if (const auto text = EditText(answer, panel->UseDiscard(), panel->Discard(), allColumns)) {
        if (control == panel->edBegin())
            panel->SetBeginText(*text);
        else
            panel->SetFinalText(*text);
    }
    return true;
}

std::string TLookupService::QuickPickResult(
    const std::string& answer, const std::string& text, const TDateFormat& format)
{
    const std::string day = Trim(answer);
    if (day.empty())
        return text;
    const double date = CompactToDate(day);
    // An answer that is not a day leaves the field as it was.
    if (date == 0)
        return text;
    return DateToOrderedStr(format.kind, format.separator, date);
}

} // namespace zrv

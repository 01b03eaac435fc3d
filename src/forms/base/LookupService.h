#pragma once
// TLookupService: what a window asks of the host's lookup-window object — a lookup on a master
// table (the 19-element request of F2GetData), the date quick-pick (ShowInputDay) and a phrase
// (GetPhrase) — and the reading of the answers into rows and texts. It holds no state beyond the
// object and the window's identity it was given. The calls raise AutomationError or
// VariantError when the object fails; the window decides what a failure means.

#include "forms/base/ValueChecks.h"
#include "platform/Variant.h"

#include <optional>
#include <string>
#include <vector>

namespace zrv {

class TSelectPanel;
class TWinControl;

// What the window tells the lookup window about itself.
struct TLookupIdentity {
    std::string CompanyID;
    std::string DbName;
    std::string UserID;
    int64_t Window = 0; // native handle of the module window
    int32_t ProductID = 0;
    std::u16string BaseLimited;
    bool RightFlag8 = false;
    bool RightFlag7 = false;
    Variant HostObject;
};

using TLookupRow = std::vector<std::string>;

class TLookupService {
public:
    TLookupService(Variant lookupObject, TLookupIdentity identity);

    bool Available() const { return !lookup_.IsEmpty() && !lookup_.IsNull(); }

    // The request of a lookup; conditions and extra text are passed as the server reads them.
    static Variant Request(const std::string& table, const std::string& kind,
        const Variant& conditions, bool multiple, const Variant& extra,
        const TLookupIdentity& identity);
    // F2GetData's answer, unassigned when the object is missing.
    Variant Lookup(const std::string& table, const std::string& kind, const Variant& conditions,
        bool multiple, const Variant& extra) const;
    // The chosen day as "yyyymmdd", empty when none was chosen or the object is missing.
    std::string PickDay(const std::string& start, bool localEra) const;
    // The chosen phrase, empty when none.
    std::string PickPhrase() const;

    // The rows of an answer: none for unassigned, null or an empty text; a scalar is one row of
    // one value; an array of arrays gives a row per element (an element that is not an array is
    // a row of one value); a flat array is one row; a two-dimensional array gives a row per
    // first index. Values that are not texts or numbers read as empty texts.
    static std::vector<TLookupRow> Rows(const Variant& answer);
    // The first four values of a row, or all of them.
    static TLookupRow Columns(const TLookupRow& row, bool allColumns);
    // The text an edit takes from a single choice: the first row's values joined with `discard`
    // when `useDiscard`, else its code; nothing when nothing was chosen.
    static std::optional<std::string> EditText(
        const Variant& answer, bool useDiscard, const std::string& discard, bool allColumns);
    // Writes a lookup's answer into the selection panel's control: the chosen code into its begin
    // or end edit, the chosen rows into its list. False when the control is none of the three.
    static bool ApplyToPanel(
        TSelectPanel* panel, TWinControl* control, const Variant& answer, bool allColumns);

    // The answer of the date quick-pick written in the window's format; `text` when none.
    static std::string QuickPickResult(
        const std::string& answer, const std::string& text, const TDateFormat& format);

private:
    Variant lookup_;
    TLookupIdentity identity_;
};

} // namespace zrv

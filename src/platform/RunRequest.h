#pragma once
// The run request: what a report window sends to the application server, what the server checks
// and stores, and what its runner and notifier read. It travels as a one-dimensional Variant
// array of three parts [header, condition labels, condition values], or five for a repeating
// job (then [.., repeat settings, moving-date rules]). This class is the one place that knows
// the parts, the header items and the markers inside condition values; the Variants it holds are
// kept as they arrived, so a request read and written again is the same, kind for kind.

#include "platform/Variant.h"

#include <string>

namespace zrv {

// The separators of texts exchanged with the server and stored in schemes, and the markers that
// open a condition value: a range value is [kRowSep, begin, end], a list value
// [kListMark, item, ...]; list items hold columns joined by kColumnSep.
inline constexpr char kFieldSep[] = "\003";
inline constexpr char kRowSep[] = "\004";
inline constexpr char kListMark[] = "\005";
inline constexpr char kColumnSep[] = "\001";

// The header items, numbered from 1 as they travel. The base window fills items 1..9, the
// options window up to 12, the report window up to 14; a request key may follow the last one.
enum THeaderItem : int {
    hiProgramme = 1, // the program code in upper case, e.g. "KVSR58"
    hiHeaderSize = 2, // the number of header items (integer)
    hiConditionCount = 3, // the number of conditions (integer)
    hiCompany = 4,
    hiUser = 5,
    hiDbName = 6,
    hiCreatedAt = 7, // when the request was built (date-time)
    hiServerClass = 8, // the server library's class name
    hiFormKind = 9, // upper case; lower case when the job repeats
    hiMode = 10, // TGenerationMode (integer)
    hiGenerateAt = 11, // when to generate (date-time)
    hiRecipients = 12, // the recipient XML, or an empty text
    hiOutputFlags = 13, // the report window's output check boxes (integer)
    hiExtName = 14, // the report window's extension name
};

inline constexpr int kBaseHeaderItems = 9;
inline constexpr int kOptionsHeaderItems = 12;
inline constexpr int kReportHeaderItems = 14;

enum class TGenerationMode : int { Queue = 0, RealTime = 1, AtTime = 2 };

// What the server takes in a request; every part beyond these is refused when it arrives.
struct TRequestLimits {
    static constexpr size_t kUserBytes = 30;
    static constexpr size_t kCompanyBytes = 30;
    static constexpr size_t kDbNameBytes = 64;
    static constexpr size_t kShortTextBytes = 64; // server class name, form kind
    static constexpr size_t kComputerBytes = 63;
    static constexpr size_t kRecipientBytes = 1 << 20; // the recipient XML
    static constexpr size_t kTextBytes = 64 * 1024; // any other text of the request
    static constexpr int kConditions = 256;
    static constexpr int kHeaderItems = 64;
};

class TRunRequest {
public:
    TRunRequest() = default;
    // A request of the given parts, as a window fills them (labels and values 1..N).
    TRunRequest(Variant header, Variant labels, Variant values);

    // The request a server accepts: the shape of the parts, the kinds and lengths of the header
    // items (lengths of texts as code page 936 counts their bytes), the generation mode, the
    // number and kinds of the conditions. A request key after the window's items is taken out
    // (see Key). On a refusal `error` says why (in the words the server answers with) and the
    // result is empty. The schedule and the generation time are the server's own checks.
    static TRunRequest FromVariant(const Variant& request, std::string& error);
    // A stored request, read without checks: parts and items that are missing read as empty.
    static TRunRequest Stored(const Variant& request);
    // The request as it travels: the three or five parts, with the key after the header items.
    Variant ToVariant() const;

    bool IsEmpty() const { return header_.IsEmpty(); }

    // The header, items 1..HeaderSize() (the key not counted).
    int HeaderSize() const;
    bool Has(THeaderItem item) const { return static_cast<int>(item) <= HeaderSize(); }
    // An item; empty when the header is shorter.
    const Variant& Item(THeaderItem item) const;
    void SetItem(THeaderItem item, Variant value);
    const Variant& Header() const { return header_; }

    std::string Programme() const { return Item(hiProgramme).ToString(); }
    std::string Company() const { return Item(hiCompany).ToString(); }
    std::string User() const { return Item(hiUser).ToString(); }
    std::string DbName() const { return Item(hiDbName).ToString(); }
    std::string FormKind() const { return Item(hiFormKind).ToString(); }
    int Conditions() const { return Item(hiConditionCount).ToInt(); }
    // The generation mode; a header without item 10 is a queue job.
    int Mode() const { return Item(hiMode).ToInt(); }
    std::string Recipients() const { return Item(hiRecipients).ToString(); }

    // The request key: a text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hexadecimal digits) a
    // window makes once per confirmation and sends as one more header item, counted in item 2,
    // so that a request sent twice is stored once.
    static bool IsKey(const Variant& item);
    const std::string& Key() const { return key_; }
    void SetKey(std::string key) { key_ = std::move(key); }

    // Conditions 1..N: a label is [label text, component name], a value is a scalar, a range
    // [kRowSep, begin, end] or a list [kListMark, item, ...].
    const Variant& Labels() const { return labels_; }
    const Variant& Values() const { return values_; }
    void SetLabels(Variant labels) { labels_ = std::move(labels); }
    void SetValues(Variant values) { values_ = std::move(values); }
    // The label text and component name of condition i; empty when there is none.
    std::string LabelText(int i) const;
    std::string ComponentName(int i) const;

    // A repeating job's parts: the repeat settings and the moving-date rule list.
    bool Repeats() const { return repeats_; }
    const Variant& RepeatSettings() const { return settings_; }
    const Variant& RepeatRules() const { return rules_; }
    void SetRepeat(Variant settings, Variant rules);

    // Why `v` is not a text of at most `limit` bytes as code page 936 counts them (`what` names
    // it in the answer); empty when it is.
    static std::string TextProblem(const Variant& v, const std::string& what, size_t limit);

    // Whether a condition value is a range or a list, by its first element.
    static bool IsRangeValue(const Variant& value);
    static bool IsListValue(const Variant& value);

private:
    const Variant& LabelPart(int i, int part) const;

    Variant header_, labels_, values_, settings_, rules_;
    bool repeats_ = false;
    int low_ = 0; // the lower bound of the parts, as the request came

    std::string key_;
};

} // namespace zrv

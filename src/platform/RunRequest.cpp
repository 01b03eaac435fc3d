/*
 * Checks and converts the run requests that travel as Variant arrays. FromVariant checks the outer
 * shape and removes a trailing request key. It then runs HeaderProblem and ConditionProblem, and
 * keeps the parts only when both pass; the first problem found becomes the error text. Stored
 * builds a request from stored data without these checks. ToVariant rebuilds the travelling array
 * at the lower bound the request came with and puts the key back after the header items. The
 * accessors return kNothing for anything missing, so a reference they return never dangles.
 */
#include "platform/RunRequest.h"

#include "platform/CodePage.h"

#include <cctype>
#include <cmath>

namespace zrv {

namespace {

    using L = TRequestLimits;

    // The shared empty value that accessors return by reference for parts and items that are
    // absent.
    const Variant kNothing;

    std::string N(size_t n) { return std::to_string(n); }

    bool IsOneDim(const Variant& v) { return v.IsArray() && v.DimCount() == 1; }

    // With count 0 the value must still be a one-dimensional array starting at 1, with no
    // elements.
    bool IsOneBased(const Variant& v, int count)
    {
        return IsOneDim(v) && v.LowBound() == 1 && v.Count() == count;
    }

    // Booleans count as ordinal but are refused, so True is not accepted as a count.
    bool IsInteger(const Variant& v) { return v.IsOrdinal() && v.Type() != varBoolean; }

    bool IsDateValue(const Variant& v)
    {
        if (v.Type() != varDate && !(v.IsNumeric() && v.Type() != varBoolean))
            return false;
        const double d = v.ToDouble();
        // Both Date and plain numeric values pass when finite and inside the bound: 2999999.5
        // passes, while 3e6 and NaN fail.
        return std::isfinite(d) && std::fabs(d) < 3e6;
    }

    bool IsScalar(const Variant& v) { return !v.IsArray() && v.Type() != varDispatch; }

    // Forwards to the static member so the helpers in this namespace can call it by its short
    // name.
    std::string TextProblem(const Variant& v, const std::string& what, size_t limit)
    {
        return TRunRequest::TextProblem(v, what, limit);
    }

    // A scalar value, or a one-dimensional array of scalars; texts of at most kTextBytes.
    std::string ValueProblem(const Variant& v, const std::string& what, bool arrayAllowed)
    {
        if (v.IsArray()) {
            // Arrays are allowed at the top level only, because elements are checked with
            // arrayAllowed false; an array inside an array, or a multi-dimensional one, is
            // refused.
            if (!arrayAllowed || v.DimCount() != 1)
                return what + "的数组嵌套过深";
            for (const Variant& e : v.Items())
                if (auto p = ValueProblem(e, what, false); !p.empty())
                    return p;
            return {};
        }
        if (!IsScalar(v))
            return what + "的种类不能接受";
        if (v.IsText())
            return TextProblem(v, what, L::kTextBytes);
        return {};
    }

    std::string HeaderProblem(const Variant& h)
    {
        const int count = h.Count();
        // The item limit is checked first, so the loops below run over at most kHeaderItems items.
        if (count > L::kHeaderItems)
            return "请求表头有 " + N(count) + " 项，不可超过 " + N(L::kHeaderItems) + " 项";
        struct Text {
            THeaderItem item;
            const char* what;
            size_t limit;
        };
        static const Text texts[] = {
            { hiProgramme, "程序代号", L::kShortTextBytes },
            { hiCompany, "公司代号", L::kCompanyBytes },
            { hiUser, "用户代号", L::kUserBytes },
            { hiDbName, "数据库名称", L::kDbNameBytes },
            { hiServerClass, "服务器类名", L::kShortTextBytes },
            { hiFormKind, "表单种类", L::kShortTextBytes },
            { hiRecipients, "通知名单", L::kRecipientBytes },
        };
        // FromVariant has already ensured at least 9 items, so only the recipient text (item 12)
        // can be skipped here.
        for (const Text& t : texts)
            if (t.item <= count)
                if (auto p = TextProblem(h[t.item], t.what, t.limit); !p.empty())
                    return "请求表头第 " + N(t.item) + " 项（" + p + "）";
        // Items 2 and 3 exist because the header has at least 9 items.
        const Variant& size = h[hiHeaderSize];
        if (!IsInteger(size) || !IsInteger(h[hiConditionCount]))
            return "请求表头第 2、3 项无法读取为整数";
        if (size.ToInt64() != count)
            return "请求表头的项数 " + size.ToString() + " 与实际的 " + N(count) + " 不符";
        if (Trim(h[hiProgramme].ToString()).empty())
            return "请求未指明程序代号";
        if (Trim(h[hiUser].ToString()).empty())
            return "请求未指明用户";
        if (!IsDateValue(h[hiCreatedAt]))
            return "请求表头第 7 项应为日期时间";
        // The mode is checked only when item 10 is present, e.g. a 10-item header whose item 10 is
        // 3 is refused.
        if (const int mode = hiMode; count >= mode
            && (!IsInteger(h[mode]) || h[mode].ToInt64() < 0 || h[mode].ToInt64() > 2))
            return "生成方式应为 0（工作队列）、1（实时）或 2（定时），实际为 "
                + h[mode].ToString();
        if (const int at = hiGenerateAt; count >= at && !IsDateValue(h[at]))
            return "生成时间无法读取：" + h[at].ToString();
        // Items from 13 on (output flags, extension name and any later ones) need only be a
        // scalar, or a text within kTextBytes.
        for (int i = hiRecipients + 1; i <= count; ++i)
            if (auto p = ValueProblem(h[i], "请求表头第 " + N(i) + " 项", false); !p.empty())
                return p;
        return {};
    }

    std::string ConditionProblem(const Variant& labels, const Variant& values, int n)
    {
        if (n < 0 || n > L::kConditions)
            return "条件个数 " + N(n) + " 超出 0.." + N(L::kConditions);
        if (!IsOneBased(labels, n))
            return "条件文字数组应为 1.." + N(n);
        if (!IsOneBased(values, n))
            return "条件信息数组应为 1.." + N(n);
        for (int i = 1; i <= n; ++i) {
            const Variant& label = labels[i];
            const std::string what = "条件 " + N(i) + " ";
            // Extra label elements beyond the two are allowed, but every element must be a text.
            if (!IsOneDim(label) || label.Count() < 2)
                return what + "的文字应为 [标签, 组件名] 数组";
            for (const Variant& e : label.Items())
                if (auto p = TextProblem(e, what + "的文字", L::kTextBytes); !p.empty())
                    return p;
            if (auto p = ValueProblem(values[i], what + "的值", true); !p.empty())
                return p;
        }
        return {};
    }

    // Whether the header's last item is a request key counted in item 2 after the items of the
    // longest layout but one.
    bool EndsWithKey(const Variant& header)
    {
        // Item 2 must already count the key, e.g. a header of 10 items whose item 2 is 10 and
        // whose item 10 has the key shape; a 9-item header never loses its last item.
        const int count = header.Count();
        const Variant& size = header[hiHeaderSize];
        return count > kBaseHeaderItems && IsInteger(size) && size.ToInt64() == count
            && TRunRequest::IsKey(header[count]);
    }

    // The header without its last item, counted one shorter.
    Variant WithoutLastItem(const Variant& header)
    {
        const int count = header.Count() - 1;
        Variant shorter = Variant::Array(1, count);
        for (int i = 1; i <= count; ++i)
            shorter[i] = header[i];
        // Item 2 is rewritten so that HeaderProblem's size check passes on the shorter header.
        shorter[hiHeaderSize] = count;
        return shorter;
    }

    const Variant& PartOf(const Variant& request, size_t i)
    {
        // The index is zero-based into Items() whatever the array's lower bound; a missing part
        // reads as kNothing.
        return IsOneDim(request) && i < request.Items().size() ? request.Items()[i] : kNothing;
    }

} // namespace

TRunRequest::TRunRequest(Variant header, Variant labels, Variant values)
    : header_(std::move(header))
    , labels_(std::move(labels))
    , values_(std::move(values))
{
}

TRunRequest TRunRequest::FromVariant(const Variant& r, std::string& error)
{
    // The error is cleared first, so an empty error after the call means the request was accepted.
    error.clear();
    if (!IsOneDim(r)) {
        error = "请求不是一维数组";
        return {};
    }
    const size_t parts = r.Items().size();
    if (parts != 3 && parts != 5) {
        error = "请求数组应有 3 或 5 个元素，实际为 " + N(parts) + " 个";
        return {};
    }
    const Variant& header = r.Items()[0];
    if (!IsOneDim(header) || header.LowBound() != 1 || header.Count() < kBaseHeaderItems) {
        error = "请求表头应为从 1 起算且至少 9 项的数组";
        return {};
    }
    TRunRequest request;
    // The lower bound is kept so that ToVariant writes the parts back at the same indices.
    request.low_ = r.LowBound();
    // The Variant conversions in the checks may throw VariantError; the catch turns it into a
    // refusal.
    try {
        if (EndsWithKey(header)) {
            request.header_ = WithoutLastItem(header);
            request.key_ = header[header.Count()].ToString();
        } else {
            request.header_ = header;
        }
        const Variant& h = request.header_;
        error = HeaderProblem(h);
        if (error.empty())
            error = ConditionProblem(r.Items()[1], r.Items()[2], h[hiConditionCount].ToInt());
    } catch (const VariantError& e) {
        error = std::string("请求无法读取：") + e.what();
    }
    if (!error.empty())
        return {};
    request.labels_ = r.Items()[1];
    request.values_ = r.Items()[2];
    if (parts == 5)
        request.SetRepeat(r.Items()[3], r.Items()[4]);
    return request;
}

TRunRequest TRunRequest::Stored(const Variant& r)
{
    TRunRequest request(PartOf(r, 0), PartOf(r, 1), PartOf(r, 2));
    if (IsOneDim(r))
        request.low_ = r.LowBound();
    // Only the first five parts are used; with three or four parts the request does not repeat.
    if (IsOneDim(r) && r.Items().size() >= 5)
        request.SetRepeat(PartOf(r, 3), PartOf(r, 4));
    return request;
}

Variant TRunRequest::ToVariant() const
{
    // The key goes onto a copy, so header_ itself keeps HeaderSize() without the key.
    Variant header = header_;
    if (!key_.empty() && IsOneDim(header)) {
        const int count = HeaderSize() + 1;
        header.Redim(count);
        header[count] = Variant::Wide(key_);
        header[hiHeaderSize] = count;
    }
    // The array has three parts, or five when the job repeats, starting at low_ (0 for a request
    // built by the constructor).
    Variant request = Variant::Array(low_, low_ + (repeats_ ? 4 : 2));
    request[low_] = std::move(header);
    request[low_ + 1] = labels_;
    request[low_ + 2] = values_;
    if (repeats_) {
        request[low_ + 3] = settings_;
        request[low_ + 4] = rules_;
    }
    return request;
}

// The high bound counts the items only because headers start at 1, as FromVariant requires.
int TRunRequest::HeaderSize() const { return IsOneDim(header_) ? header_.HighBound() : 0; }

const Variant& TRunRequest::Item(THeaderItem item) const
{
    const int i = item;
    return IsOneDim(header_) && i >= header_.LowBound() && i <= header_.HighBound() ? header_[i]
                                                                                    : kNothing;
}

void TRunRequest::SetItem(THeaderItem item, Variant value)
{
    const int i = item;
    // A missing header is created as items 1..i; a shorter one grows to i items.
    if (!IsOneDim(header_))
        header_ = Variant::Array(1, i);
    else if (header_.HighBound() < i)
        header_.Redim(i);
    header_[i] = std::move(value);
}

std::string TRunRequest::TextProblem(const Variant& v, const std::string& what, size_t limit)
{
    if (!v.IsText())
        return what + "应为文字";
    // Bytes are counted in code page 936, so the length depends on the characters, not only on how
    // many there are.
    const size_t bytes = ByteLength(v.ToString(), 936);
    if (bytes > limit)
        return what + "长度为 " + N(bytes) + " 字节，不可超过 " + N(limit) + " 字节";
    return {};
}

bool TRunRequest::IsKey(const Variant& item)
{
    if (!item.IsText())
        return false;
    const std::string t = item.ToString();
    // Each 'x' position needs a hexadecimal digit of either case; every other character must match
    // exactly, 38 characters in all.
    static const char* const shape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (t.size() != std::char_traits<char>::length(shape))
        return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool hex = std::isxdigit(static_cast<unsigned char>(t[i])) != 0;
        if (shape[i] == 'x' ? !hex : t[i] != shape[i])
            return false;
    }
    return true;
}

const Variant& TRunRequest::LabelPart(int i, int part) const
{
    if (!IsOneDim(labels_) || i < labels_.LowBound() || i > labels_.HighBound())
        return kNothing;
    const Variant& label = labels_[i];
    // The part is counted from the label's own lower bound, so part 0 is the label text and part 1
    // the component name, whatever the bound.
    if (!IsOneDim(label) || label.Count() <= part)
        return kNothing;
    return label[label.LowBound() + part];
}

std::string TRunRequest::LabelText(int i) const
{
    const Variant& text = LabelPart(i, 0);
    return text.IsText() ? text.ToString() : std::string();
}

std::string TRunRequest::ComponentName(int i) const
{
    const Variant& name = LabelPart(i, 1);
    return name.IsText() ? name.ToString() : std::string();
}

void TRunRequest::SetRepeat(Variant settings, Variant rules)
{
    settings_ = std::move(settings);
    rules_ = std::move(rules);
    // From here ToVariant writes five parts.
    repeats_ = true;
}

bool TRunRequest::IsRangeValue(const Variant& value)
{
    // A range is exactly three elements; a list may be the marker alone, which makes it an empty
    // list.
    return IsOneDim(value) && value.Count() == 3 && value[value.LowBound()].IsText()
        && value[value.LowBound()].ToString() == kRowSep;
}

bool TRunRequest::IsListValue(const Variant& value)
{
    return IsOneDim(value) && value.Count() >= 1 && value[value.LowBound()].IsText()
        && value[value.LowBound()].ToString() == kListMark;
}

} // namespace zrv

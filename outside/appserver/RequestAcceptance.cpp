#include "RequestAcceptance.h"

#include "platform/CodePage.h"

#include <cctype>
#include <cmath>

namespace zrv {

namespace {

    using L = TRequestLimits;

    std::string N(size_t n) { return std::to_string(n); }

    bool IsOneBased(const Variant& v, int count)
    {
        return v.IsArray() && v.DimCount() == 1 && v.LowBound() == 1 && v.Count() == count;
    }

    bool IsInteger(const Variant& v) { return v.IsOrdinal() && v.Type() != varBoolean; }

    bool IsDateValue(const Variant& v)
    {
        if (v.Type() != varDate && !(v.IsNumeric() && v.Type() != varBoolean))
            return false;
        const double d = v.ToDouble();
        return std::isfinite(d) && std::fabs(d) < 3e6;
    }

    bool IsScalar(const Variant& v) { return !v.IsArray() && v.Type() != varDispatch; }

    // Why a text item is not a text of at most `limit` bytes (code page 936); empty when it is.
    std::string TextProblem(const Variant& v, const std::string& what, size_t limit)
    {
        if (!v.IsText())
            return what + "应为文字";
        const size_t bytes = ByteLength(v.ToString(), 936);
        if (bytes > limit)
            return what + "长度为 " + N(bytes) + " 字节，不可超过 " + N(limit) + " 字节";
        return {};
    }

    // A scalar value, or a one-dimensional array of scalars; texts of at most kTextBytes.
    std::string ValueProblem(const Variant& v, const std::string& what, bool arrayAllowed)
    {
        if (v.IsArray()) {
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
        if (count > L::kHeaderItems)
            return "请求表头有 " + N(count) + " 项，不可超过 " + N(L::kHeaderItems) + " 项";
        struct Text {
            int item;
            const char* what;
            size_t limit;
        };
        static const Text texts[] = {
            { 1, "程序代号", L::kShortTextBytes },
            { 4, "公司代号", L::kCompanyBytes },
            { 5, "用户代号", L::kUserBytes },
            { 6, "数据库名称", L::kDbNameBytes },
            { 8, "服务器类名", L::kShortTextBytes },
            { 9, "表单种类", L::kShortTextBytes },
            { 12, "通知名单", L::kRecipientBytes },
        };
        for (const Text& t : texts)
            if (t.item <= count)
                if (auto p = TextProblem(h[t.item], t.what, t.limit); !p.empty())
                    return "请求表头第 " + N(t.item) + " 项（" + p + "）";
        if (!IsInteger(h[2]) || !IsInteger(h[3]))
            return "请求表头第 2、3 项无法读取为整数";
        if (h[2].ToInt64() != count)
            return "请求表头的项数 " + h[2].ToString() + " 与实际的 " + N(count) + " 不符";
        if (Trim(h[1].ToString()).empty())
            return "请求未指明程序代号";
        if (Trim(h[5].ToString()).empty())
            return "请求未指明用户";
        if (!IsDateValue(h[7]))
            return "请求表头第 7 项应为日期时间";
        if (count >= 10 && (!IsInteger(h[10]) || h[10].ToInt64() < 0 || h[10].ToInt64() > 2))
            return "生成方式应为 0（工作队列）、1（实时）或 2（定时），实际为 " + h[10].ToString();
        if (count >= 11 && !IsDateValue(h[11]))
            return "生成时间无法读取：" + h[11].ToString();
        for (int i = 13; i <= count; ++i)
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
            if (!label.IsArray() || label.DimCount() != 1 || label.Count() < 2)
                return what + "的文字应为 [标签, 组件名] 数组";
            for (const Variant& e : label.Items())
                if (auto p = TextProblem(e, what + "的文字", L::kTextBytes); !p.empty())
                    return p;
            if (auto p = ValueProblem(values[i], what + "的值", true); !p.empty())
                return p;
        }
        return {};
    }

    std::string TimeProblem(const Variant& h, bool repeating, TRunStamp now)
    {
        if (h.Count() < 11 || h[10].ToInt64() != 2 || repeating)
            return {};
        const TRunStamp at = StampOfDate(h[11].ToDouble());
        if (at < now - L::kLatePast)
            return "定时生成的时间 " + StampText(at) + " 已经过去";
        if (at > now + static_cast<TRunStamp>(L::kLatestYears) * 366 * kSecondsPerDay)
            return "定时生成的时间 " + StampText(at) + " 太远（不可超过 " + N(L::kLatestYears)
                + " 年）";
        return {};
    }

    std::string RepeatProblem(const Variant& request, const Variant& h, TRunStamp now)
    {
        TRepeatPlan plan;
        std::string error;
        if (!ReadRepeatPlan(request[3], plan, error))
            return "周期设置无法读取：" + error;
        const TRunStamp generated = h.Count() >= 11 ? StampOfDate(h[11].ToDouble()) : now;
        TJobSchedule schedule;
        if (!TJobSchedule::Repeating(plan, generated, schedule, error))
            return "周期设置不能接受：" + error;
        if (!schedule.NextFrom(now))
            return "周期设置的循环范围已经结束，不会再运行";
        return {};
    }

} // namespace

std::string RequestProblem(const Variant& r, TRunStamp now)
{
    if (!r.IsArray() || r.DimCount() != 1)
        return "请求不是一维数组";
    const size_t parts = r.Items().size();
    if (parts != 3 && parts != 5)
        return "请求数组应有 3 或 5 个元素，实际为 " + N(parts) + " 个";
    const Variant& header = r.Items()[0];
    if (!header.IsArray() || header.DimCount() != 1 || header.LowBound() != 1 || header.Count() < 9)
        return "请求表头应为从 1 起算且至少 9 项的数组";
    try {
        if (auto p = HeaderProblem(header); !p.empty())
            return p;
        if (auto p = ConditionProblem(r.Items()[1], r.Items()[2], header[3].ToInt()); !p.empty())
            return p;
        if (auto p = TimeProblem(header, parts == 5, now); !p.empty())
            return p;
        if (parts == 5)
            return RepeatProblem(r, header, now);
    } catch (const VariantError& e) {
        return std::string("请求无法读取：") + e.what();
    }
    return {};
}

bool IsRequestKey(const Variant& item)
{
    if (!item.IsText())
        return false;
    const std::string t = item.ToString();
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

std::string TakeRequestKey(Variant& request)
{
    if (!request.IsArray() || request.DimCount() != 1 || request.Items().empty())
        return {};
    const Variant& header = request.Items()[0];
    if (!header.IsArray() || header.DimCount() != 1 || header.LowBound() != 1 || header.Count() < 10
        || !IsInteger(header[2]) || header[2].ToInt64() != header.Count()
        || !IsRequestKey(header[header.Count()]))
        return {};
    const int count = header.Count() - 1;
    const std::string key = header[count + 1].ToString();
    Variant shorter = Variant::Array(1, count);
    for (int i = 1; i <= count; ++i)
        shorter[i] = header[i];
    shorter[2] = count;
    request.Items()[0] = std::move(shorter);
    return key;
}

std::string RequestUserProblem(const Variant& request, const std::string& user)
{
    try {
        const std::string named = Trim(request.Items()[0][5].ToString());
        if (named != user)
            return "请求中的用户 " + named + " 不是登录的用户 " + user + "，不能代他人登记工作";
    } catch (const VariantError& e) {
        return std::string("请求表头的用户无法读取：") + e.what();
    }
    return {};
}

std::string ComputerNameProblem(const Variant& name)
{
    return TextProblem(name, "计算机名称", L::kComputerBytes);
}

} // namespace zrv

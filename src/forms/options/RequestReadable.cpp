/*
 * Turns a run request, a one-dimensional array of header, condition labels, condition values,
 * repeat settings and date rules at indices 0 to 4, into display lines, a bracketed section title
 * followed by "name: value" lines. TReader adds to TConditionReader the decoding of header items,
 * schedules, end ranges and moving-date rules, taking each label from Text by key with a fallback.
 * Missing parts or elements that are not arrays drop their section or read as empty text or -1
 * instead of failing, so a malformed request still gives whatever lines can be read.
 */
#include "forms/options/RequestReadable.h"

#include "forms/options/ShiftRuleText.h"
#include "lib/DateTexts.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/RunRequest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace zrv {

namespace {

    // A text key and the text Text uses with it as fallback.
    struct TItemName {
        const char* key;
        const char* fallback;
    };
    // Entry i - 1 names header item i.
    constexpr TItemName kHeaderNames[] = { { "sHead1", "程序代号" }, { "sHead2", "表头项数" },
        { "sHead3", "条件数" }, { "sHead4", "公司代号" }, { "sHead5", "用户代号" },
        { "sHead6", "数据库" }, { "sHead7", "建立时间" }, { "sHead8", "服务端对象" },
        { "sHead9", "作业类型" }, { "sHead10", "生成方式" }, { "sHead11", "生成时间" },
        { "sHead12", "通知对象" }, { "sHead13", "报表输出" }, { "sHead14", "扩展名" } };
    constexpr TItemName kModes[] = { { "sMode0", "放入工作队列" }, { "sMode1", "实时生成信息" },
        { "sMode2", "在下列时间生成信息" } };
    // Entry k names output flag bit k, i.e. flag values 1, 2 and 4.
    constexpr TItemName kOutputs[] = { { "sOutput1", "生成报表" }, { "sOutput2", "可供网页浏览" },
        { "sOutput4", "直接打印" } };
    // Indexed by the weekday number the schedule carries, from 0.
    constexpr TItemName kWeekdays[] = { { "sWeekday0", "星期日" }, { "sWeekday1", "星期一" },
        { "sWeekday2", "星期二" }, { "sWeekday3", "星期三" }, { "sWeekday4", "星期四" },
        { "sWeekday5", "星期五" }, { "sWeekday6", "星期六" } };
    // Indexed 0 to 4 by the ordinal of a weekday-based monthly schedule.
    constexpr TItemName kOrdinals[] = { { "sOrdinal0", "第一个" }, { "sOrdinal1", "第二个" },
        { "sOrdinal2", "第三个" }, { "sOrdinal3", "第四个" }, { "sOrdinal4", "最后一个" } };

    class TReader : public TConditionReader {
    public:
        explicit TReader(const TReadableOptions& options)
            : TConditionReader(options)
        {
        }

        using TConditionReader::Text;
        std::string Text(const TItemName& n) const { return Text(n.key, n.fallback); }
        // An index outside the table, including -1 from IntAt, is shown as the number itself, e.g.
        // 7 gives "7".
        template <size_t N> std::string Pick(const TItemName (&names)[N], int index) const
        {
            return index >= 0 && index < static_cast<int>(N) ? Text(names[index])
                                                             : std::to_string(index);
        }
        // `pattern` with "%1" and "%2" replaced.
        std::string Fill(const char* key, const char* fallback, const std::string& a,
            const std::string& b = {}) const
        {
            // Only the first occurrence of each mark is replaced; a pattern without a mark leaves
            // that value out.
            std::string s = Text(key, fallback);
            for (const auto& [mark, with] : { std::pair { "%1", a }, std::pair { "%2", b } })
                if (const size_t at = s.find(mark); at != std::string::npos)
                    s.replace(at, 2, with);
            return s;
        }

        // Only a one-dimensional array qualifies, and i is checked against its own bounds, which
        // need not start at 0.
        static const Variant* Element(const Variant& a, int i)
        {
            if (!a.IsArray() || a.DimCount() != 1 || i < a.LowBound() || i > a.HighBound())
                return nullptr;
            return &a[i];
        }
        static std::string TextAt(const Variant& a, int i)
        {
            const Variant* e = Element(a, i);
            return e && !e->IsArray() && !e->IsNull() ? e->ToString() : std::string();
        }
        // -1 stands for a missing, nested, null or unconvertible element; it lies outside every
        // table and every case, so Pick prints it and the switches take their default.
        static int IntAt(const Variant& a, int i)
        {
            const Variant* e = Element(a, i);
            if (!e || e->IsArray() || e->IsNull())
                return -1;
            try {
                return e->ToInt();
            } catch (const VariantError&) {
                return -1;
            }
        }

        bool Repeats(const Variant& header) const
        {
            const Variant* kind = Element(header, hiFormKind);
            // Only the exact text "r" marks a repeating job; "R" is a single run.
            return kind && kind->IsText() && kind->ToString() == "r";
        }

        std::string Header(const Variant& header, int item) const
        {
            const Variant* v = Element(header, item);
            if (!v)
                return {};
            switch (item) {
            case hiFormKind: {
                // The module's kind: upper case for one run, lower case when the job repeats.
                const std::string kind = v->IsText() ? v->ToString() : std::string();
                if (kind == "R")
                    return Text("sKindReport", "报表");
                if (kind == "r")
                    return Text("sKindRepeating", "周期性报表");
                return Plain(*v, {});
            }
            case hiMode:
                // A repeating job is produced on its schedule, whatever the mode says.
                if (Repeats(header))
                    return Text("sModeRepeat", "按周期生成信息");
                return Pick(kModes, IntAt(header, item));
            case hiRecipients:
                return v->IsText() && v->ToString().empty() ? Text("sNone", "(无)") : Plain(*v, {});
            // Only the three lowest bits count; flags 5 lists kOutputs[0] and kOutputs[2] joined
            // by ", ", and a missing value (-1) or 0 gives the none text.
            case hiOutputFlags: {
                const int flags = IntAt(header, item);
                std::string s;
                for (int bit = 0; bit < 3; ++bit)
                    if (flags >= 0 && (flags & (1 << bit)))
                        s += (s.empty() ? "" : ", ") + Text(kOutputs[bit]);
                return s.empty() ? Text("sNone", "(无)") : s;
            }
            default:
                return Plain(*v, {});
            }
        }

        // Element 0 is the kind and element 1 its parameter: a count for kinds 0 and 3, [count,
        // weekday] for kind 1, and for kind 2 either [0, months, day] or [other, months, ordinal,
        // weekday]. Without a parameter nothing is shown even for a known kind; unknown kinds fall
        // back to the raw listing.
        std::string Schedule(const Variant& schedule) const
        {
            const int kind = IntAt(schedule, 0);
            const Variant* p = Element(schedule, 1);
            if (!p)
                return {};
            switch (kind) {
            case 0:
                return Fill("sEveryDays", "每 %1 天", TextAt(schedule, 1));
            case 1:
                return Fill(
                    "sEveryWeeks", "每 %1 周, %2", TextAt(*p, 0), Pick(kWeekdays, IntAt(*p, 1)));
            case 2:
                if (IntAt(*p, 0) == 0)
                    return Fill(
                        "sEveryMonthsDay", "每 %1 月, 第 %2 天", TextAt(*p, 1), TextAt(*p, 2));
                return Fill("sEveryMonthsWeekday", "每 %1 月, %2", TextAt(*p, 1),
                    Pick(kOrdinals, IntAt(*p, 2)) + " " + Pick(kWeekdays, IntAt(*p, 3)));
            case 3:
                return Fill("sEveryHours", "每 %1 小时", TextAt(schedule, 1));
            default:
                return Listing(schedule, {});
            }
        }

        // Element 1 picks the end condition and element 2 holds its count or end date; element 0,
        // the start date, is shown by the caller.
        std::string Range(const Variant& range) const
        {
            switch (IntAt(range, 1)) {
            case 0:
                return Text("sRangeEndless", "无结束日期");
            case 1:
                return Fill("sRangeTimes", "反复 %1 次后退出", TextAt(range, 2));
            case 2:
                return Fill("sRangeUntil", "退出日期 %1", CompactDate(TextAt(range, 2)));
            default:
                return Listing(range, {});
            }
        }

        std::string Part(const TShiftPart& part) const
        {
            if (!part.move)
                return Text("sNoMove", "不变动");
            // Unsigned counts get a "+": "2" gives "+2", "-1" stays, and a blank value stays
            // blank.
            const auto signedText = [](const std::string& n) {
                const std::string t = Trim(n);
                return t.empty() || t[0] == '-' || t[0] == '+' ? t : "+" + t;
            };
            std::string s = Text("sRunDay", "预定运行日") + " " + signedText(part.count)
                + (part.unit == 1 ? Text("sMonths", "月") : Text("sWeeks", "周"));
            // Anchor 1 or 2 pins the first or last day of the shifted period; any other anchor
            // adds a day offset instead.
            if (part.anchor == 1)
                s += ", " + Text("sFirstDay", "第一天");
            else if (part.anchor == 2)
                s += ", " + Text("sLastDay", "最后一天");
            else
                s += " " + signedText(part.days) + Text("sDays", "天");
            return s;
        }

        std::string Rule(const std::string& text) const
        {
            // Only a range rule shows its end part; a single rule is just its begin part.
            const TShiftRule rule = ShiftRuleFromText(text);
            if (!rule.range)
                return Part(rule.begin);
            return Text("sBegin", "起") + ": " + Part(rule.begin) + "; " + Text("sEnd", "止") + ": "
                + Part(rule.end);
        }
    };

    std::string Line(const std::string& name, const std::string& value)
    {
        return name + ": " + value;
    }

} // namespace

std::vector<std::string> ReadableRequest(const Variant& request, const TReadableOptions& options)
{
    const TReader r(options);
    std::vector<std::string> lines;
    // Anything other than a one-dimensional array gives no lines at all.
    if (!request.IsArray() || request.DimCount() != 1)
        return lines;
    const auto part = [&](int i) -> const Variant* {
        return i >= request.LowBound() && i <= request.HighBound() ? &request[i] : nullptr;
    };

    if (const Variant* header = part(0); header && header->IsArray()) {
        lines.push_back("[" + r.Text("sHeader", "环境设置") + "]");
        // Items beyond the name table are labelled with their index.
        for (int i = header->LowBound(); i <= header->HighBound(); ++i) {
            const std::string name = i >= 1 && i <= kReportHeaderItems ? r.Text(kHeaderNames[i - 1])
                                                                       : std::to_string(i);
            lines.push_back(Line(name, r.Header(*header, i)));
        }
    }
    const Variant* labels = part(1);
    const Variant* values = part(2);
    // The field is counted from the pair's own low bound; a missing or too short pair gives an
    // empty label.
    const auto labelAt = [&](int i, int field) {
        if (!labels || !labels->IsArray() || i < labels->LowBound() || i > labels->HighBound())
            return std::string();
        const Variant& pair = (*labels)[i];
        return pair.IsArray() && pair.Count() > field ? pair[pair.LowBound() + field].ToString()
                                                      : std::string();
    };
    if (values && values->IsArray()) {
        lines.push_back("[" + r.Text("sConditions", "选择条件") + "]");
        // Without a labels part the conditions are read against an empty Variant.
        for (const auto& [label, value] :
            ReadableConditions(labels ? *labels : Variant(), *values, options))
            lines.push_back(Line(label, value));
    } else if (values) {
        // A schedule whose moving dates could not be applied sends an empty text here.
        lines.push_back("[" + r.Text("sConditions", "选择条件") + "]");
        lines.push_back(r.Plain(*values, {}));
    }

    if (const Variant* settings = part(3); settings && settings->IsArray()) {
        lines.push_back("[" + r.Text("sRepeat", "周期性设置") + "]");
        const Variant* schedule = TReader::Element(*settings, 2);
        const Variant* range = TReader::Element(*settings, 3);
        // Settings hold the run time at 1, the schedule at 2 and the range at 3; start date and
        // end lines appear only when a range is present.
        lines.push_back(Line(r.Text("sRunTime", "运行时间"), TReader::TextAt(*settings, 1)));
        lines.push_back(Line(r.Text("sCycle", "周期"), schedule ? r.Schedule(*schedule) : ""));
        if (range) {
            lines.push_back(
                Line(r.Text("sStartDate", "开始日期"), r.CompactDate(TReader::TextAt(*range, 0))));
            lines.push_back(Line(r.Text("sCycleRange", "结束"), r.Range(*range)));
        }
    }
    if (const Variant* rules = part(4); rules && rules->IsArray()) {
        lines.push_back("[" + r.Text("sRules", "变动日期规则") + "]");
        // The element at the low bound is never shown as a rule, so a count of one or less means
        // no rules.
        if (rules->Count() <= 1)
            lines.push_back(r.Text("sNone", "(无)"));
        for (int i = rules->LowBound() + 1; i <= rules->HighBound(); ++i) {
            const std::string text = (*rules)[i].ToString();
            // Field 1 being "0" marks a range rule, whose condition index sits in field 14 instead
            // of 9; e.g. index "3" takes field 0 of labels[3], and a non-numeric index or an empty
            // label falls back to field 2 of the rule text.
            const bool range = GetField(text, kFieldSep, 1) == "0";
            const std::string index = GetField(text, kFieldSep, range ? 14 : 9);
            std::string label;
            if (!index.empty() && std::all_of(index.begin(), index.end(), ::isdigit))
                label = Trim(labelAt(std::stoi(index), 0));
            if (label.empty())
                label = GetField(text, kFieldSep, 2);
            lines.push_back(Line(label, r.Rule(text)));
        }
    }
    return lines;
}

} // namespace zrv

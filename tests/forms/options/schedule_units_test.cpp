// The plain units behind the options form: the repeat part of the request, the moving-date rule
// texts, the schedule fields' corrections, the shared required-field list and the job reply.

#include "../base/FakeHost.h"
#include "forms/options/BaseOpt.h"
#include "forms/options/JobSender.h"
#include "forms/options/RequiredFieldMerge.h"
#include "forms/options/ScheduleInputs.h"
#include "forms/options/ShiftRuleText.h"
#include "lib/ScheduleRequest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

namespace zrv::test {
namespace {

    // Each style gives a kind number followed by its parameters: 0 with the day count; 1 with
    // weeks and weekday; 2 with a sub-array that starts 0 for a day of the month or 1 for a
    // weekday of the month; 3 with the hour count turned into a number, so "2.5" becomes 2.5.
    TEST(ScheduleArray, EachStyleGivesItsKindAndParameters)
    {
        TCycleChoice choice;
        choice.days = "3";
        choice.weeks = "2";
        choice.weekday = 6;
        choice.monthsOnDay = "4";
        choice.dayOfMonth = "15";
        choice.monthsOnWeekday = "5";
        choice.ordinal = 2;
        choice.monthWeekday = 1;
        choice.hours = "2.5";
        // All the choice's fields are filled at once, so each case also checks that a style takes
        // only its own fields.
        const std::pair<TCycleStyle, Variant> cases[] = {
            { TCycleStyle::Days, Variant::ArrayOf({ Variant(0), Variant("3") }) },
            { TCycleStyle::Weeks,
                Variant::ArrayOf({ Variant(1), Variant::ArrayOf({ Variant("2"), Variant(6) }) }) },
            { TCycleStyle::MonthDay,
                Variant::ArrayOf({ Variant(2),
                    Variant::ArrayOf({ Variant(0), Variant("4"), Variant("15") }) }) },
            { TCycleStyle::MonthWeekday,
                Variant::ArrayOf({ Variant(2),
                    Variant::ArrayOf({ Variant(1), Variant("5"), Variant(2), Variant(1) }) }) },
            { TCycleStyle::Hours, Variant::ArrayOf({ Variant(3), Variant(2.5) }) },
        };
        for (const auto& [style, expected] : cases) {
            choice.style = style;
            Variant schedule;
            std::string error;
            ASSERT_TRUE(BuildScheduleArray(choice, schedule, error)) << error;
            EXPECT_EQ(schedule, expected) << schedule.Debug();
        }
    }

    TEST(ScheduleArray, AnHourCountThatIsNoPositiveNumberFails)
    {
        // Empty text, letters, zero, a negative and a second decimal point are all refused.
        for (const char* hours : { "", "abc", "0", "-1", "1.5.2" }) {
            SCOPED_TRACE(hours);
            TCycleChoice choice;
            choice.style = TCycleStyle::Hours;
            choice.hours = hours;
            Variant schedule = Variant("kept");
            std::string error;
            EXPECT_FALSE(BuildScheduleArray(choice, schedule, error));
            EXPECT_FALSE(error.empty());
            // On failure the output Variant keeps what it held before the call.
            EXPECT_EQ(schedule, Variant("kept")) << "nothing half-built is left behind";
        }
    }

    // The settings are always "Y", the zero-padded run time, the schedule, and a span that starts
    // with the start date. An endless range adds 0, a count adds 1 and the number of times, and an
    // end date adds 2 and that date; the fields a kind does not use are left out.
    TEST(RepeatSettings, TheRunTimeAndEachRangeKind)
    {
        const Variant schedule = Variant::ArrayOf({ Variant(0), Variant("1") });
        struct Case {
            TRangeChoice range;
            Variant span;
        } cases[] = {
            { { TCycleRange::Endless, "20240508", "7", "20241231" },
                Variant::ArrayOf({ Variant("20240508"), Variant(0) }) },
            { { TCycleRange::Times, "20240508", "7", "20241231" },
                Variant::ArrayOf({ Variant("20240508"), Variant(1), Variant("7") }) },
            { { TCycleRange::Until, "20240508", "7", "20241231" },
                Variant::ArrayOf({ Variant("20240508"), Variant(2), Variant("20241231") }) },
        };
        for (const Case& c : cases)
            EXPECT_EQ(RepeatSettings(6, 5, schedule, c.range),
                Variant::ArrayOf({ Variant("Y"), Variant("06:05"), schedule, c.span }));
        EXPECT_EQ(RunTimeText(23, 59), "23:59");
        EXPECT_EQ(RunTimeText(0, 0), "00:00");
    }

    // Builds condition labels as a 1-based array whose entries are wide pairs of "label" and the
    // condition's name, the form that ShiftRuleList and the date functions read.
    Variant Labels(std::vector<std::string> names)
    {
        Variant labels = Variant::Array(1, static_cast<int>(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            labels[static_cast<int>(i) + 1]
                = Variant::ArrayOf({ Variant::Wide("label"), Variant::Wide(names[i]) });
        return labels;
    }

    // Each rule text gets the 1-based position of its condition among the labels, appended after a
    // \003. Here sp01 is second (2) and ed02 first (1). ed09 has no label, so it keeps no index
    // but is still counted: the leading 3 counts rules, not matches.
    TEST(ShiftRuleList, EachRuleGetsThePositionOfItsCondition)
    {
        const std::vector<std::string> rules { "0\003sp01\003N", "1\003ed02\003Y",
            "1\003ed09\003Y" };
        const Variant list = ShiftRuleList(rules, Labels({ "ed02", "sp01", "edPrintDate" }));
        EXPECT_EQ(list,
            Variant::ArrayOf({ Variant(3), Variant("0\003sp01\003N\0032"),
                Variant("1\003ed02\003Y\0031"), Variant("1\003ed09\003Y") }));
        // An empty rule list gives just the count 0.
        EXPECT_EQ(ShiftRuleList({}, Labels({ "ed02" })), Variant::ArrayOf({ Variant(0) }));
    }

    TEST(FirstRunConditions, RulesMoveTheirConditionsAndARuleWithoutIndexIsLeftOut)
    {
        Variant conditions = Variant::Array(1, 3);
        conditions[1] = Variant::ArrayOf(
            { Variant::Wide("\004"), Variant::Wide("20240101"), Variant::Wide("20240131") });
        conditions[2] = Variant::Wide("20240115");
        conditions[3] = Variant::Wide("keep");
        const std::vector<std::string> rules {
            "0\003sp01\003Y\0030\0031\0031\0030\003Y\0030\0031\0032\0030\003D",
            "1\003ed02\003Y\0030\0030\0030\003-1\003D",
            "1\003ed09\003Y\0030\0030\0030\0035\003D",
        };
        const Variant list = ShiftRuleList(rules, Labels({ "sp01", "ed02", "ed03" }));
        std::string error;
        // Traced from run date 20240520: the sp01 range becomes 20240501 to 20240531, and ed02
        // with days -1 becomes 20240519. The ed09 rule has no index, so the third condition keeps
        // "keep". Moved values come back as plain text, not wide text.
        ASSERT_TRUE(FirstRunConditions(conditions, Variant(), list, "20240520", error)) << error;
        EXPECT_EQ(conditions[1],
            Variant::ArrayOf({ Variant::Wide("\004"), Variant("20240501"), Variant("20240531") }));
        EXPECT_EQ(conditions[2], Variant("20240519"));
        EXPECT_EQ(conditions[3], Variant::Wide("keep"));
    }

    // An hourly job is sent with the dates its rules move left empty; each run then fills in the
    // same dates as from a request that carried some.
    TEST(HourlyConditions, MovedDatesAreSentEmptyAndEachRunFillsThemIn)
    {
        Variant conditions = Variant::Array(1, 3);
        conditions[1] = Variant::ArrayOf(
            { Variant::Wide("\004"), Variant::Wide("20240101"), Variant::Wide("20240131") });
        conditions[2] = Variant::Wide("20240115");
        conditions[3] = Variant::Wide("20240301");
        // The range moves its begin only; ed03's rule says its date does not move.
        const std::vector<std::string> rules {
            "0\003sp01\003Y\0030\0031\0031\0030\003N\0030\0031\0032\0030\003D",
            "1\003ed02\003Y\0030\0030\0030\003-1\003D",
            "1\003ed03\003N\0030\0030\0030\0035\003D",
        };
        const Variant list = ShiftRuleList(rules, Labels({ "sp01", "ed02", "ed03" }));
        const Variant original = conditions;
        std::string error;
        // Only the dates a rule moves are emptied: the range's begin, since its end rule says N,
        // and all of ed02. ed03's rule says N, so its date stays as typed.
        ASSERT_TRUE(HourlyConditions(conditions, Variant(), list, error)) << error;
        EXPECT_EQ(conditions[1],
            Variant::ArrayOf({ Variant::Wide("\004"), Variant(""), Variant::Wide("20240131") }));
        EXPECT_EQ(conditions[2], Variant(""));
        EXPECT_EQ(conditions[3], Variant::Wide("20240301"));

        // Filling the emptied request for a run gives the same conditions as filling the request
        // as typed, so sending an hourly job empty loses nothing.
        Variant sent = conditions, typed = original;
        ASSERT_TRUE(FirstRunConditions(sent, Variant(), list, "20240520", error)) << error;
        ASSERT_TRUE(FirstRunConditions(typed, Variant(), list, "20240520", error)) << error;
        EXPECT_EQ(sent, typed);

        // A range rule that points at a single date cannot be read: nothing changes.
        Variant unreadable = original;
        // A range rule that carries index 2 points at the single date ed02. The call fails and
        // leaves every condition unchanged.
        const Variant wrong = Variant::ArrayOf({ Variant(1),
            Variant("0\003sp01\003Y\0030\0030\0030\0030\003N\0030\0030\0030\0030\003D\0032") });
        EXPECT_FALSE(HourlyConditions(unreadable, Variant(), wrong, error));
        EXPECT_EQ(unreadable, original);
    }

    TEST(FirstRunConditions, AFailureLeavesTheConditionsAndSaysWhy)
    {
        Variant conditions = Variant::ArrayOf({ Variant("a"), Variant("20240115") });
        const Variant original = conditions;
        // The rule's index 1 points at the plain text "a", which is no range, so the call must
        // fail with a reason and undo nothing it has half done.
        const Variant list = Variant::ArrayOf({ Variant(1),
            Variant("0\003sp01\003Y\0030\0030\0030\0030\003N\0030\0030\0030\0030\003D\0031") });
        std::string error;
        EXPECT_FALSE(FirstRunConditions(conditions, Variant(), list, "20240520", error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(conditions, original);
        // No run date at all.
        EXPECT_FALSE(
            FirstRunConditions(conditions, Variant(), Variant::ArrayOf({ Variant(0) }), "", error));
    }

    TEST(ShiftRuleText, RulesGoToTextAndBack)
    {
        // A new rule is written as kind (1 single, 0 range), name, then for each moving date a
        // move flag and four zeros, and last the granularity D. A range writes two such date
        // groups.
        TShiftRule single = NewShiftRule("ed02", false);
        EXPECT_EQ(ShiftRuleToText(single), "1\003ed02\003N\0030\0030\0030\0030\003D");
        TShiftRule range = NewShiftRule("sp01", true);
        EXPECT_EQ(ShiftRuleToText(range),
            "0\003sp01\003N\0030\0030\0030\0030\003N\0030\0030\0030\0030\003D");
        range.begin = { true, "-1", 1, 2, "0" };
        range.end = { true, "2", 0, 0, "-3" };
        range.granularity = "M";
        // Writing a rule to text and reading it back gives an equal rule, including negative
        // counts and day values and the granularity M.
        EXPECT_EQ(ShiftRuleFromText(ShiftRuleToText(range)), range);
        single.begin = { true, "0", 0, 0, "-1" };
        EXPECT_EQ(ShiftRuleFromText(ShiftRuleToText(single)), single);
        // The editors keep the stored rule's name, kind and granularity.
        const TShiftRule edited = EditedShiftRule(range, { false, "5", 1, 0, "7" }, {});
        EXPECT_EQ(edited.name, "sp01");
        EXPECT_TRUE(edited.range);
        EXPECT_EQ(edited.granularity, "M");
        EXPECT_EQ(edited.begin.count, "5");
        EXPECT_FALSE(edited.end.move);
    }

    // Each correction runs when a field is left. Counts below 1 or unreadable become 1, and a
    // readable count keeps its spaces. Days of the month are capped at 31 and empty becomes 1. A
    // number that cannot be read becomes 0, while -5 stays. Hours that are zero or unreadable
    // become 1, and 1.5 stays.
    TEST(ScheduleInputs, CorrectionsOnLeavingAField)
    {
        struct Case {
            std::string (*correct)(std::string_view);
            const char* text;
            const char* result;
        } cases[] = {
            { CorrectedCount, "0", "1" },
            { CorrectedCount, "", "1" },
            { CorrectedCount, "x", "1" },
            { CorrectedCount, " 7 ", " 7 " },
            { CorrectedDayOfMonth, "45", "31" },
            { CorrectedDayOfMonth, "32", "31" },
            { CorrectedDayOfMonth, "31", "31" },
            { CorrectedDayOfMonth, "", "1" },
            { CorrectedNumber, "", "0" },
            { CorrectedNumber, "-5", "-5" },
            { CorrectedNumber, "- ", "0" },
            { CorrectedHours, "0", "1" },
            { CorrectedHours, "0.0", "1" },
            { CorrectedHours, "abc", "1" },
            { CorrectedHours, "1.5", "1.5" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.correct(c.text), c.result) << c.text;
    }

    // The hour field accepts digits, backspace (8), and one decimal point after at least one
    // digit. A second point, letters and the minus sign are refused.
    TEST(ScheduleInputs, TheHourFieldTakesDigitsAndOnePoint)
    {
        struct Case {
            const char* text;
            TKeyChar key;
            bool accepted;
        } cases[] = {
            { "", u'1', true },
            { "", u'.', false },
            { "1", u'.', true },
            { "1.5", u'.', false },
            { "1.5", u'7', true },
            { "1", 8, true },
            { "1", u'a', false },
            { "1", u'-', false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(HourKeyAccepted(c.text, c.key), c.accepted)
                << c.text << " " << static_cast<int>(c.key);
    }

    // The window's own date fields edDate, meStartDate, meEndDate and edPrintDate are dropped from
    // the list whatever their case and surrounding spaces. The report's own fields stay, in their
    // order.
    TEST(ScheduleInputs, TheFrameworksDateFieldsAreKnownByName)
    {
        EXPECT_EQ(ConditionDateFields("edDate,meStartDate,meEndDate,edPrintDate,sp01,ed02"),
            (std::vector<std::string> { "sp01", "ed02" }));
        EXPECT_EQ(ConditionDateFields("sp01, EDDATE ,ed02,edPrintDate"),
            (std::vector<std::string> { "sp01", "ed02" }));
        EXPECT_TRUE(ConditionDateFields("edPrintDate").empty());
    }

    // Only a nonempty end on an earlier day than a nonempty start counts. The same day, a later
    // day, or an empty value on either side does not.
    TEST(ScheduleInputs, AnEndBeforeTheStartComparesDays)
    {
        EXPECT_TRUE(EndBeforeStart("20240510", "20240509"));
        EXPECT_FALSE(EndBeforeStart("20240510", "20240510"));
        EXPECT_FALSE(EndBeforeStart("20240510", "20240602"));
        EXPECT_FALSE(EndBeforeStart("20240510", ""));
        EXPECT_FALSE(EndBeforeStart("", "20240101"));
    }

    TEST(RequiredFieldMerge, EachSideKeepsTheOthersPart)
    {
        // sp01 and ed03 are the report's; edDate and meDay lie on the options form's pages;
        // lbl is no windowed control; gone does not exist.
        const std::map<std::string, TRequiredPlace> places {
            { "sp01", { true, false } },
            { "ed03", { true, false } },
            { "edDate", { true, true } },
            { "meDay", { true, true } },
            { "lbl", { false, false } },
        };
        // A name missing from the map gets a default place, which the fourth case treats like lbl
        // and drops.
        const TRequiredPlaceOf placeOf = [&places](const std::string& name) {
            const auto it = places.find(name);
            return it == places.end() ? TRequiredPlace {} : it->second;
        };
        struct Case {
            const char* current;
            const char* list;
            bool own;
            const char* merged;
        } cases[] = {
            // The options form's own handlers keep the report's entries with their messages.
            { "sp01;请输入供应商,edDate", "meDay", true, "meDay,sp01;请输入供应商" },
            { "sp01,edDate", "", true, "sp01" },
            // The report form keeps the options form's entries by name.
            { "sp01,edDate;x,meDay", "ed03", false, "ed03,edDate,meDay" },
            // An entry the new list names is left to it; missing and non-windowed ones go.
            { "edDate,gone,lbl", "edDate;日期", false, "edDate;日期" },
            { "", "ed03", false, "ed03" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(MergeRequiredFields(c.current, c.list, c.own, placeOf), c.merged)
                << c.current << " + " << c.list;
    }

    TEST(JobReply, OnlyATextOtherThanErrorNamesAJob)
    {
        // Any nonempty wide or plain text names a job. The word error in any case, even with
        // spaces around it, names none, and neither do empty text, an empty or null Variant, a
        // number or an array.
        EXPECT_TRUE(IsJobIdentifier(Variant::Wide("20240508000001")));
        EXPECT_TRUE(IsJobIdentifier(Variant("J1")));
        for (const Variant& reply : { Variant::Wide("ERROR"), Variant::Wide("error"),
                 Variant::Wide(" Error "), Variant::Wide(""), Variant(""), Variant(),
                 Variant::Null(), Variant(12), Variant::ArrayOf({ Variant("J1") }) })
            EXPECT_FALSE(IsJobIdentifier(reply)) << reply.Debug();
    }

    TEST(JobReply, TheRequestTravelsAsWideTextAndAFailedCallIsARefusal)
    {
        auto server = std::make_shared<FakeObject>();
        Variant received;
        Variant answer = Variant::Wide("J7");
        server->AddMethod("Request", [&](std::span<Variant> a) {
            received = a[0];
            return answer;
        });
        server->AddProperty("ErrorDescript", [] { return Variant::Wide("磁盘已满"); });
        const Variant request = Variant::ArrayOf(
            { Variant::ArrayOf({ Variant("KVSR58"), Variant(12) }), Variant("条件") });
        TJobReply reply
            = SendRunRequest(Variant(std::static_pointer_cast<Dispatch>(server)), request);
        EXPECT_TRUE(reply.accepted);
        EXPECT_EQ(reply.jobID, "J7");
        EXPECT_EQ(received,
            Variant::ArrayOf({ Variant::ArrayOf({ Variant::Wide("KVSR58"), Variant(12) }),
                Variant::Wide("条件") }));
        // The server answering error, or answering nothing, counts as a refusal.
        answer = Variant::Wide("error");
        EXPECT_FALSE(
            SendRunRequest(Variant(std::static_pointer_cast<Dispatch>(server)), request).accepted);
        answer = Variant();
        EXPECT_FALSE(
            SendRunRequest(Variant(std::static_pointer_cast<Dispatch>(server)), request).accepted);
        // ServerFailureText reads the server's ErrorDescript property, and gives empty text when
        // there is no server object.
        EXPECT_EQ(
            ServerFailureText(Variant(std::static_pointer_cast<Dispatch>(server))), "磁盘已满");
        EXPECT_FALSE(SendRunRequest(Variant(), request).accepted) << "no server object";
        EXPECT_EQ(ServerFailureText(Variant()), "");
    }

    TEST(JobReply, EachConfirmationAddsItsOwnKeyAfterTheHeaderItems)
    {
        Variant header = Variant::Array(1, 12);
        for (int i = 1; i <= 12; ++i)
            header[i] = Variant::Wide("item " + std::to_string(i));
        header[2] = 12;
        // The header has 12 items at lower bound 1, and item 2 holds their count.
        const Variant request = Variant::ArrayOf({ header, Variant::Array(1, 0) });
        const std::string a = NewRequestKey(), b = NewRequestKey();
        EXPECT_NE(a, b);
        const std::regex shape(
            R"(\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\})");
        EXPECT_TRUE(std::regex_match(a, shape)) << a;

        // The key is appended as wide text in a 13th header item, and item 2 is raised from 12 to
        // 13 to match. The other header items and the request's second part stay as they were.
        const Variant keyed = WithRequestKey(request, a);
        const Variant& h = keyed[0];
        ASSERT_EQ(h.LowBound(), 1);
        ASSERT_EQ(h.Count(), 13);
        EXPECT_EQ(h[2], Variant(13));
        for (int i : { 1, 3, 12 })
            EXPECT_EQ(h[i], header[i]);
        EXPECT_EQ(h[13], Variant::Wide(a));
        EXPECT_EQ(keyed[1], request[1]);
        // Anything else is sent as it is.
        const Variant odd
            = Variant::ArrayOf({ Variant::ArrayOf({ Variant("KVSR58"), Variant(2) }) });
        EXPECT_EQ(WithRequestKey(odd, a), odd);
    }

    TEST(ComputerName, TheWholeHostNameIsRead)
    {
        std::string expected;
        // The kernel's hostname file gives the full host name to compare with, so a shortened name
        // would fail.
        std::getline(std::ifstream("/proc/sys/kernel/hostname"), expected);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(TfrmBaseOpt::ComputerNameOrUnknown(), expected);
    }

} // namespace
} // namespace zrv::test

/*
 * Wraps the shell's automation host and the counter, validator and lookup objects it hands out, so
 * that each call's failure becomes a neutral value instead of an exception. CreateHostObject fills
 * `host_`, which the other Create methods and the version, edition and message queries read, so it
 * comes first. CreateCounter also caches the company's settings, which GetSetting and the date
 * helpers read without calling the host again. Texts go to the host in database form and come back
 * through the session's display conversion.
 */
#include "forms/base/HostServices.h"

#include "forms/base/CallErrors.h"
#include "forms/base/HostCalls.h"
#include "lib/StrFields.h"
#include "platform/Automation.h"
#include "platform/CodePage.h"

namespace zrv {

namespace {

    // A text for display: null reads as empty, as the settings and answers of the host do.
    std::string TextOf(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

} // namespace

THostServices::THostServices(const TBaseSession& session)
    : session_(session)
{
}

void THostServices::CreateHostObject()
{
    // Reset before the attempt, so a failed creation leaves it unassigned rather than holding the
    // previous object.
    host_ = Variant();
    TryCall([&] { host_ = Variant(CreateObject("HalvorWorkCenter.Manager")); });
}

bool THostServices::CreateCounter()
{
    const auto failure = TryCall([&] {
        counter_ = HostCalls::ComCounter(host_);
        const Variant info = HostCalls::GetSysInfo(counter_, session_.CompanyID);
        // Names are in the row at the first index's low bound and values in the next row, one
        // setting per column: bounds [0..1][0..2] give three pairs (At(0,i), At(1,i)). Settings
        // are appended, so on a repeated call GetSetting still finds the first copy.
        if (info.IsArray() && info.DimCount() == 2) {
            const int row = info.LowBound(1);
            for (int i = info.LowBound(2); i <= info.HighBound(2); ++i)
                settings_.emplace_back(TextOf(info.At(row, i)), TextOf(info.At(row + 1, i)));
        }
    });
    // Unassigning the counter makes CallCounter answer empty instead of using a half-made object.
    if (failure)
        counter_ = Variant();
    return !failure;
}

void THostServices::CreateValidator()
{
    validator_ = CallOr(Variant(), [&] { return HostCalls::ComValidator(host_); });
}

void THostServices::CreateLookup()
{
    lookup_ = CallOr(Variant(), [&] { return HostCalls::ComF2Window(host_); });
}

void THostServices::ReleaseServices()
{
    counter_ = Variant();
    validator_ = Variant();
    lookup_ = Variant();
}

int32_t THostServices::VersionType() const { return HostCalls::VersionType(host_); }

int32_t THostServices::ProductID() const
{
    // The edition falls back to 3 when the host call fails.
    return CallOr<int32_t>(3, [&] { return HostCalls::ProductID(host_); });
}

std::string THostServices::GetSetting(const std::string& name) const
{
    std::string value;
    for (const auto& [key, v] : settings_)
        if (SameText(key, name)) {
            value = v;
            break;
        }
    // Defaults apply only when the setting is missing or empty; the name is upper-cased, so
    // "Sys008" matches SYS008 and gives "Inv.Cate.2" when the interface code page is 437.
    if (value.empty()) {
        static const char* const chinese[]
            = { "商品分类方式一", "商品分类方式二", "商品分类方式三", "商品分类方式四" };
        static const char* const english[]
            = { "Inv.Cate.1", "Inv.Cate.2", "Inv.Cate.3", "Inv.Cate.4" };
        static const char* const names[] = { "SYS007", "SYS008", "SYS009", "SYS010" };
        const std::string upper = UpperCase(name);
        for (int i = 0; i < 4; ++i)
            if (upper == names[i])
                value = session_.UICodePage() == "437" ? english[i] : chinese[i];
    }
    return session_.AnswerForDisplay(Variant(value)).ToString();
}

int THostServices::DateFormatKind() const
{
    const std::string text = Trim(GetSetting("Sys001"));
    const double kind = StrToFloatOr(text, 1);
    // Only whole numbers count: "2" gives 2, while "2.5" reads as 2.5, its cast is 2, they differ,
    // and 1 is returned.
    return kind == static_cast<int>(kind) ? static_cast<int>(kind) : 1;
}

std::string THostServices::DateSeparator() const
{
    std::string sep = GetSetting("Sys002");
    return sep.empty() ? std::string("/") : sep;
}

bool THostServices::AskValidator(const std::string& table, const std::string& kind, bool query,
    Variant& result, const Variant& conditions) const
{
    if (validator_.IsEmpty())
        return false;
    bool answer = false;
    const auto failure = TryCall([&] {
        // Conditions go to the validator in database form; the answer is turned back for display
        // only after the call returns.
        Variant converted = session_.ToDatabase(conditions);
        DispatchPtr validator = HostCalls::Need(validator_, "validator object");
        // A validator that does not know these properties still answers.
        TryCall([&] { validator->Put("ProductID", Variant(session_.ProductID)); });
        TryCall([&] { validator->Put("BaseLimited", Variant(session_.BaseLimited)); });
        answer = HostCalls::AskValidator(
            validator_, query, table, kind, session_.DbName, converted, result);
        result = session_.AnswerForDisplay(result);
    });
    // False both when the call failed and when the validator itself answered no.
    return !failure && answer;
}

Variant THostServices::CallCounter(const std::string& command, Variant& parameters) const
{
    if (counter_.IsEmpty())
        return Variant();
    return CallOr(Variant(), [&] {
        return session_.AnswerForDisplay(HostCalls::GetCounter(
            counter_, UpperCase(command), parameters, session_.CompanyID, session_.DbName));
    });
}

THostServices::TProgramEntry THostServices::ReadProgramEntry(const std::string& moduleID) const
{
    TProgramEntry entry;
    Variant row;
    // A check (not a query) on ADMMB kind "01", keyed by a one-element array holding the module
    // identifier; a refusal leaves the empty title.
    if (!AskValidator("ADMMB", "01", false, row, Variant::ArrayOf({ Variant(moduleID) })))
        return entry;
    const auto unreadable = TryCall([&] {
        // Fields are read as offsets from the low bound: with low 0, the title is row[0], the flag
        // row[4], and the alternative title row[7] only if the upper bound reaches 7.
        const int low = row.LowBound(1);
        entry.title = TextOf(row[low]);
        entry.requestIn936 = TextOf(row[low + 4]) == "Y";
        if (row.HighBound(1) >= low + 7 && session_.UICodePage() == "437")
            entry.title = TextOf(row[low + 7]);
    });
    if (unreadable)
        entry = { moduleID, false };
    return entry;
}

std::string THostServices::GetMessageText(const std::string& type, const std::string& number) const
{
    // This placeholder survives when there is no host or its call fails; either way it passes
    // through FromDatabase.
    std::string text = "Can not Get Message\rType= " + type + ", ID= " + number + " ";
    if (!host_.IsEmpty())
        TryCall([&] { text = HostCalls::GetMessage(host_, type, number); });
    return session_.FromDatabase(Variant(text)).ToString();
}

} // namespace zrv

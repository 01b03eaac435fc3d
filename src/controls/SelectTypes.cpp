/*
 * Name tables for the selection panel's enumerations. Each is built once, on first call, as a
 * function-local static. The names are listed in enumerator order, so an enumerator's integer
 * value indexes its name, which is how SelectStyleName finds a style's name.
 */
#include "controls/SelectTypes.h"

namespace zrv {

const TEnumInfo& SelectStyleEnum()
{
    static const TEnumInfo info { "TSelectStyle", { "sp_Range", "sp_Discrete", "sp_UserChoice" } };
    return info;
}

const TEnumInfo& ValueTypeEnum()
{
    static const TEnumInfo info { "TValueType",
        { "vt_String", "vt_Number", "vt_Date", "vt_Time", "vt_Float", "vt_OtherMask" } };
    return info;
}

const TEnumInfo& DateTypeEnum()
{
    static const TEnumInfo info { "TDateType",
        { "dt_NoneCare", "dt_YYYYMMDD", "dt_MMDDYYYY", "dt_DDMMYYYY", "dt_YYMMDD", "dt_YYYMMDD" } };
    return info;
}

const TEnumInfo& CheckDuplicateEnum()
{
    static const TEnumInfo info { "TCheckDuplicate",
        { "cd_None", "cd_CheckCase", "cd_CaseInsensitive" } };
    return info;
}

std::string SelectStyleName(TSelectStyle style)
{
    return SelectStyleEnum().NameOf(static_cast<int64_t>(style));
}

} // namespace zrv

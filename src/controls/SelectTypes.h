#pragma once
// The enumerations of the selection panel. Their names and order are part of the stored form
// descriptions and of the scheme texts.

#include "platform/components/TypeInfo.h"

#include <string>

namespace zrv {

enum class TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
enum class TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
enum class TDateType { dt_NoneCare, dt_YYYYMMDD, dt_MMDDYYYY, dt_DDMMYYYY, dt_YYMMDD, dt_YYYMMDD };
enum class TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };
const TEnumInfo& SelectStyleEnum();
const TEnumInfo& ValueTypeEnum();
const TEnumInfo& DateTypeEnum();
const TEnumInfo& CheckDuplicateEnum();
std::string SelectStyleName(TSelectStyle style); // "sp_Range", ...

} // namespace zrv

/*
 * Passes the code page, the conversion mode and the data conversions on to the session's
 * converter. Without a converter it falls back to the defaults the header names, or returns the
 * value unchanged.
 */
#include "forms/base/BaseSession.h"

#include "lang/CodeConverter.h"

namespace zrv {

std::string TBaseSession::UICodePage() const { return Converter ? Converter->UICodePage() : "936"; }

uint8_t TBaseSession::UIConversionMode() const
{
    return Converter ? Converter->UIConvertMode() : 0;
}

Variant TBaseSession::ToDatabase(const Variant& value) const
{
    return Converter ? Converter->ToDatabase(value) : value;
}

Variant TBaseSession::FromDatabase(const Variant& value) const
{
    return Converter ? Converter->FromDatabase(value) : value;
}

Variant TBaseSession::AnswerForDisplay(const Variant& value) const
{
    // AnswersConverted is true only when a converter exists, so the converter is never null when
    // it is used here; otherwise the answer stays as it was read.
    return AnswersConverted() ? Converter->FromDatabase(value) : value;
}

std::string TBaseSession::ToDisplay(const std::string& text) const
{
    // The text is wrapped in a Variant for the converter and read back as a string.
    return Converter ? Converter->ToDisplay(Variant(text)).ToString() : text;
}

} // namespace zrv

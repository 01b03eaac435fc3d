#pragma once
// TBaseSession: what the services of a module window share. Who works where (user, company,
// database, module), the edition and the user's data limit that the validator is told, and how
// texts travel between the database and the screen. The window owns one and keeps it current;
// its host services, message log and server link read it, so each of them can be made and
// tested on its own.

#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zrv {

class TCodeConverter;

struct TBaseSession {
    std::string UserID;
    std::string CompanyID; // empty: the window has not been given its context yet
    std::string DbName;
    std::string ModuleID; // upper case, e.g. "KVSR58"
    int32_t ProductID = 0; // 5: the public edition
    std::u16string BaseLimited; // the user's data limit, from the rights answer
    // The window's code converter; none where a test does without.
    TCodeConverter* Converter = nullptr;
    // Whether the window's texts have been converted for the interface; answers read from the
    // database are then converted for display as well.
    std::function<bool()> TextsConverted;

    bool AnswersConverted() const { return Converter && TextsConverted && TextsConverted(); }
    // The interface code page ("936" without a converter).
    std::string UICodePage() const;
    uint8_t UIConversionMode() const;
    // The data direction of the converter; the value unchanged without one.
    Variant ToDatabase(const Variant& value) const;
    Variant FromDatabase(const Variant& value) const;
    // An answer of the database as the window shows it: converted once the texts are.
    Variant AnswerForDisplay(const Variant& value) const;
    // A text for the screen (the interface direction of the converter).
    std::string ToDisplay(const std::string& text) const;
};

} // namespace zrv

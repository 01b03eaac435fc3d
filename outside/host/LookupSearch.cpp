/*
 * Folds text for the lookup search: valid UTF-8 is converted from traditional to simplified
 * characters by an OpenCC converter, and the result is lower-cased. A LookupSearch holds its
 * trimmed, folded query and matches by substring against folded cells. Raw cells are folded on
 * each test, and MatchesFolded skips that step for cells folded in advance.
 */
#include "LookupSearch.h"

#include "platform/CodePage.h"

#include <SimpleConverter.hpp>

#include <memory>

#ifndef HOST_OPENCC_DATA
// The data folder can be set at build time. This value is used only when the build defines none.
#define HOST_OPENCC_DATA "/usr/share/opencc"
#endif

namespace zrv {

namespace {

    const opencc::SimpleConverter* ToSimplified()
    {
        // The function-local static is initialised once per process, and that initialisation is
        // thread-safe. The converter first tries the data folder and then t2s.json relative to the
        // working directory. A constructor that throws moves on to the next path. When both paths
        // fail, the result is null and Fold only lower-cases.
        static const std::unique_ptr<opencc::SimpleConverter> converter
            = []() -> std::unique_ptr<opencc::SimpleConverter> {
            for (const std::string& path :
                { std::string(HOST_OPENCC_DATA) + "/t2s.json", std::string("t2s.json") }) {
                try {
                    return std::make_unique<opencc::SimpleConverter>(path);
                } catch (...) {
                }
            }
            return nullptr;
        }();
        return converter.get();
    }

} // namespace

std::string LookupSearch::Fold(std::string_view text)
{
    std::string out(text);
    // Empty or invalid UTF-8 text skips the conversion. A conversion that throws restores the
    // original text, so lower-casing still applies.
    if (!out.empty() && IsValidUtf8(out)) {
        if (const opencc::SimpleConverter* c = ToSimplified()) {
            try {
                out = c->Convert(out.data(), out.size());
            } catch (...) {
                out.assign(text);
            }
        }
    }
    return LowerCase(out);
}

std::vector<std::string> LookupSearch::Fold(const std::vector<std::string>& cells)
{
    std::vector<std::string> out;
    out.reserve(cells.size());
    for (const std::string& cell : cells)
        out.push_back(Fold(cell));
    return out;
}

LookupSearch::LookupSearch(std::string_view text)
    : folded_(Fold(Trim(text)))
{
}

bool LookupSearch::Matches(std::string_view cell) const
{
    // An empty query matches every cell. This overload folds the cell on each call.
    return folded_.empty() || Fold(cell).find(folded_) != std::string::npos;
}

bool LookupSearch::MatchesFolded(const std::vector<std::string>& foldedCells) const
{
    if (folded_.empty())
        return true;
    for (const std::string& cell : foldedCells)
        if (cell.find(folded_) != std::string::npos)
            return true;
    return false;
}

bool LookupSearch::Matches(const std::vector<std::string>& cells) const
{
    if (folded_.empty())
        return true;
    for (const std::string& cell : cells)
        if (Matches(cell))
            return true;
    return false;
}

} // namespace zrv

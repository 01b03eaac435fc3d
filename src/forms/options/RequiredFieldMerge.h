#pragma once
// The options form shares the window's one required-field list with the report form: it owns
// the part that lies on the system page and the schedule page (the generation time and the
// schedule), the report form owns the rest. Whoever installs a new list keeps the other's part.

#include <functional>
#include <string>
#include <string_view>

namespace zrv {

// Where a listed component is: whether it exists as a windowed control, and whether it lies on
// one of the options form's own pages.
struct TRequiredPlace {
    bool windowed = false;
    bool onOptionPages = false;
};
using TRequiredPlaceOf = std::function<TRequiredPlace(const std::string& name)>;

// The list to install when `list` (entries "name[;message]", comma-separated) is asked for while
// `current` is in place. Entries of `current` that `list` names are left to `list`; entries
// whose component is missing or not windowed are dropped. From the options form's own handlers
// (`ownPart`) the current entries off its pages are kept with their messages; from anywhere else
// the current entries on its pages are kept (by name).
std::string MergeRequiredFields(
    std::string_view current, std::string_view list, bool ownPart, const TRequiredPlaceOf& placeOf);

} // namespace zrv

#pragma once
// TDesignColours: the colours of a window's controls as designed, recorded once when the window
// opens, so that highlights (required fields) can be undone. Lines are "name=colour" with the
// colour as a decimal integer, in the order the controls are met: a selection panel gives three
// lines for its begin edit, end edit and list ("sp01.edBegin=..."); any other windowed control
// without children (a spin edit counts as having none) gives one; a windowed control with
// children gives none of its own and its children are met in its place. Unnamed controls are
// not recorded: nothing can name them in a list of fields.

#include "platform/components/Graphics.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zrv {

class TWinControl;

class TDesignColours {
public:
    // Records the lines for every control inside the container.
    void Record(TWinControl* container);
    // Sets every recorded control inside the container back to its recorded colour; a control
    // already in that colour is left alone (it keeps following its parent's colour).
    void Restore(TWinControl* container) const;

    // The recorded colour of "name" or "panel.edBegin"; nothing when there is no line or value.
    std::optional<TColor> Colour(const std::string& name) const;
    // The lines as "name=value".
    std::vector<std::string> Lines() const;
    bool Empty() const { return lines_.empty(); }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

} // namespace zrv

/*
 * Walks a container's controls to record their designed colours as name and value text pairs, and
 * to put those colours back. Record and Restore share one walk, so lines are met in the order they
 * were written. Colour looks a line up by name without regard to case, and Lines joins each pair
 * for output.
 */
#include "forms/base/DesignColours.h"

#include "controls/SelectPnl.h"
#include "lib/LibRTTI.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/components/WinControl.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zrv {

namespace {

    // Calls `visit(name, control)` for every control that has a colour line, in the order the
    // lines are written.
    void ForEachColoured(
        TWinControl* container, const std::function<void(const std::string&, TControl*)>& visit)
    {
        if (!container)
            return;
        for (int i = 0; i < container->ControlCount(); ++i) {
            // Controls that are not windowed, such as labels, are skipped and get no line.
            auto* w = dynamic_cast<TWinControl*>(container->Controls(i));
            if (!w)
                continue;
            // The panel test comes before the child test, so a panel's own children are never
            // walked; its three parts are named after the panel.
            if (auto* panel = dynamic_cast<TSelectPanel*>(w)) {
                if (panel->Name().empty())
                    continue;
                visit(panel->Name() + ".edBegin", panel->edBegin());
                visit(panel->Name() + ".edFinal", panel->edFinal());
                visit(panel->Name() + ".ListBox", panel->ListBox());
            } else if (w->ControlCount() > 0 && !w->InheritsFrom("TSpinEdit")) {
                ForEachColoured(w, visit);
            } else if (!w->Name().empty() && HasProp(w, "Color")) {
                visit(w->Name(), w);
            }
        }
    }

} // namespace

void TDesignColours::Record(TWinControl* container)
{
    ForEachColoured(container, [this](const std::string& name, TControl* c) {
        // Recording twice appends a second set of lines, and Colour then returns the first match.
        lines_.emplace_back(name, std::to_string(c->Color()));
    });
}

void TDesignColours::Restore(TWinControl* container) const
{
    ForEachColoured(container, [this](const std::string& name, TControl* c) {
        const std::optional<TColor> colour = Colour(name);
        // A name with no line or an unreadable value leaves the control as it is.
        if (colour && c->Color() != *colour)
            c->SetColor(*colour);
    });
}

std::optional<TColor> TDesignColours::Colour(const std::string& name) const
{
    auto it = std::find_if(lines_.begin(), lines_.end(),
        [&name](const auto& line) { return SameText(line.first, name); });
    if (it == lines_.end())
        return std::nullopt;
    // The value is parsed as a number: "12632256" gives 12632256, while text that is not a number
    // gives NaN and so no colour.
    const double value = StrToFloatOr(it->second, NAN);
    if (std::isnan(value))
        return std::nullopt;
    return static_cast<TColor>(static_cast<int64_t>(value));
}

std::vector<std::string> TDesignColours::Lines() const
{
    std::vector<std::string> out;
    for (const auto& [name, value] : lines_)
        out.push_back(name + "=" + value);
    return out;
}

} // namespace zrv

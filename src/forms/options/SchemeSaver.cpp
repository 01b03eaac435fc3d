/*
 * Extends the scheme restorer so that date conditions are saved after their rules. The value
 * writer asks DateFieldValue for each component; it converts the control's text to compact form
 * and passes it through the matching rule. rules_ is a reference, so the vector passed in must
 * outlive the saver.
 */
#include "forms/options/SchemeSaver.h"

#include "controls/SelectPnl.h"
#include "forms/options/SchemeDateStep.h"
#include "platform/RunRequest.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"

namespace zrv {

TSchemeSaver::TSchemeSaver(TSchemeWindow& form, const std::vector<TShiftRule>& rules)
    : TSchemeRestorer(form)
    , rules_(rules)
{
}

std::string TSchemeSaver::DateFieldValue(TComponent* component)
{
    if (!component)
        return {};
    const TShiftRule* rule = RuleOf(rules_, component->Name());
    if (auto* panel = dynamic_cast<TSelectPanel*>(component)) {
        const std::string begin = form_.ToCompactDate(panel->BeginText());
        const std::string end = form_.ToCompactDate(panel->FinalText());
        // A range rule shifts both dates. With no rule, or with a single-date rule, both dates are
        // kept as shown, joined by the field separator.
        return rule && rule->range ? SchemeRange(begin, end, *rule) : begin + kFieldSep + end;
    }
    auto* edit = dynamic_cast<TCustomEdit*>(component);
    const std::string compact = edit ? form_.ToCompactDate(edit->Text()) : std::string();
    // An edit's date is shifted only under a single-date rule. A component that is not an edit
    // gives an empty date.
    return rule && !rule->range ? SchemeDate(compact, rule->begin) : compact;
}

std::string TSchemeSaver::ValueText(const std::string& fieldList)
{
    // The saver passes itself, so the writer's date questions come back to DateFieldValue.
    return WriteSchemeValueText(&form_.SchemeForm(), fieldList, *this);
}

} // namespace zrv

// Language files: any bytes given to the controller either fail to activate with a
// LanguageControllerError or apply to a window (combo box, list view, tree view, memo, labels
// in a panel) without crashing, and message lookups by key give a text.

#include "lang/LangDocument.h"
#include "lang/LanguageController.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/Memo.h"
#include "platform/components/Panel.h"
#include "platform/components/TreeView.h"
#include "support/TestApplication.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zrv;

namespace {

struct Window {
    TOwned<TForm> form;
    TComboBox* combo;
    Window()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        EnsureApplication();
        form.reset(CreateForm<TForm>());
        form->SetName("frm");
        combo = Make<TComboBox>("cbo");
        auto* list = Make<TListView>("lst");
        list->Columns()->Add()->SetCaption("a");
        list->Columns()->Add()->SetCaption("b");
        list->Items()->Add()->SetCaption("x");
        auto* tree = Make<TTreeView>("tv");
        tree->Items()->AddChild(tree->Items()->Add("r"), "c");
        Make<TMemo>("mm");
        auto* panel = Make<TPanel>("pnl");
        auto* inner = new TLabel(panel);
        inner->SetName("lbl");
        inner->SetParent(panel);
    }
    template <typename T> T* Make(const char* name)
    {
        auto* c = new T(form.get());
        c->SetName(name);
        c->SetParent(form.get());
        return c;
    }
    // Keeps the lists small so that inputs do not accumulate lines from run to run.
    void Reset() { combo->Items()->SetStrings({ "one", "two" }); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Window window;
    window.Reset();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TOwned<TLanguageController> lang(new TLanguageController(nullptr));
    TStringList lines;
    lines.SetText(text);
    lang->SetLines(&lines);
    try {
        lang->SetActive(true);
    } catch (const LanguageControllerError&) {
        if (lang->Active())
            __builtin_trap();
        return 0;
    }
    lang->ApplyTo(window.form.get());
    if (window.combo->Items()->Count() > 2 + static_cast<int>(size))
        __builtin_trap(); // "_n" paths must not grow a list without bound

    std::string error;
    if (auto doc = TLangDocument::LoadText(text, error))
        (void)doc->FindAttribute("sKey", "Msg");
    return 0;
}

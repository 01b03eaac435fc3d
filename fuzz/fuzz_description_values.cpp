// Form descriptions applied to live components: whatever a description says, reading it into a
// fresh form either completes or raises EFormDescriptionError, and the form it leaves can be
// shown, drawn and freed. Every class a window of this module may name is registered; the root
// is a plain TForm, so the objects the description declares are all made by the reader.

#include "forms/report/ReportFormClasses.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"
#include "platform/components/FormDescription.h"
#include "platform/components/FormReader.h"
#include "support/TestApplication.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace zrv;

void MakeNew(TDescObject& o)
{
    o.inherited = false;
    for (TDescObject& child : o.children)
        MakeNew(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        EnsureApplication();
        RegisterWindowLayers();
        SetDialogPresenter(std::make_shared<TScriptedDialogPresenter>());
        return true;
    }();
    static_cast<void>(ready);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TFormDescription d;
    std::string error;
    int line = 0;
    if (!ParseFormDescription(text, "fuzz.zfm", d, &error, &line))
        return 0;
    d.root.className = "TForm";
    MakeNew(d.root);

    TForm* form = CreateForm<TForm>();
    try {
        LoadFormDescription(*form, { &d });
        form->Show();
        QCoreApplication::processEvents();
        form->Hide();
    } catch (const EFormDescriptionError&) {
    }
    delete form;
    QCoreApplication::processEvents();
    return 0;
}

/*
 * A modal dialog that lists a run request line by line in its memo and puts the request's JSON
 * text on the clipboard when the copy button is clicked. ShowRequestInspector creates the form and
 * passes both texts through SetRequest before ShowModal, so the memo is already filled when the
 * user sees it.
 */
#include "forms/options/RequestInspector.h"

#include "forms/root/ZRDialogCF.h"
#include "platform/components/BitBtn.h"
#include "platform/components/Clipboard.h"
#include "platform/components/Memo.h"
#include "platform/components/ModalForm.h"

namespace zrv {

const TClassInfo& TfrmRequestInspector::StaticClassInfo()
{
    // The static local defines the class once, on the first call, registering the three components
    // and two handlers under these names with TZRForm's class info as parent.
    static const TClassInfo& info = TClassInfo::Define<TfrmRequestInspector>("TfrmRequestInspector",
        TZRForm::StaticClassInfo(), [](TClassBuilder<TfrmRequestInspector>& c) {
            c.Field("meRequest", &TfrmRequestInspector::meRequest);
            c.Field("btnCopy", &TfrmRequestInspector::btnCopy);
            c.Field("btnClose", &TfrmRequestInspector::btnClose);
            c.Handler("FormCreate", &TfrmRequestInspector::FormCreate);
            c.Handler("btnCopyClick", &TfrmRequestInspector::btnCopyClick);
        });
    return info;
}

TfrmRequestInspector::TfrmRequestInspector(TComponent* owner)
    : TZRForm(owner)
{
}

void TfrmRequestInspector::FormCreate(TObject* sender)
{
    TZRForm::FormCreate(sender);
    TakeOwnerCodePages(*this, Owner());
    ConvertTexts();
}

void TfrmRequestInspector::SetRequest(
    const std::vector<std::string>& lines, const std::string& json)
{
    // The JSON is kept before the memo check, so copying still works without a bound memo;
    // clearing first makes a second call replace the lines rather than add to them.
    json_ = json;
    if (!meRequest)
        return;
    meRequest->Lines()->Clear();
    for (const std::string& line : lines)
        meRequest->Lines()->Add(line);
}

void TfrmRequestInspector::btnCopyClick(TObject*) { SetClipboardText(json_); }

void ShowRequestInspector(
    TComponent* owner, const std::vector<std::string>& lines, const std::string& json)
{
    TModalForm<TfrmRequestInspector> form(owner);
    form->SetRequest(lines, json);
    form->ShowModal();
}

} // namespace zrv

/*
 * Turns each dialog request into a ControllerDialog for the shell's handler, run under Guard, and
 * makes up the answer without showing anything.
 */
#include "module/RoutedDialogs.h"

#include "module/ContractGuard.h"

namespace zrv {

TRoutedDialogPresenter::TRoutedDialogPresenter(ControllerDialogHandler handler)
    : handler_(std::move(handler))
{
}

void TRoutedDialogPresenter::Tell(const ControllerDialog& dialog) const
{
    // What the shell's handler raises stays out of the window's code.
    if (handler_)
        Guard("RouteDialogs", [&] { handler_(dialog); });
}

TModalResult TRoutedDialogPresenter::MessageDialog(const TMessageDialogRequest& request)
{
    ControllerDialog dialog;
    dialog.type = static_cast<int32_t>(request.Type);
    dialog.code = request.Code;
    dialog.text = request.Text;
    Tell(dialog);
    // The answer depends only on the request's buttons, whatever the handler did.
    return TScriptedDialogPresenter::DefaultAnswer(request.Buttons);
}

TModalResult TRoutedDialogPresenter::ShowModal(TCustomForm& form)
{
    ControllerDialog dialog;
    dialog.text = form.Caption();
    Tell(dialog);
    // Marks the form cancelled too, so code reading its modal result sees the same answer.
    form.SetModalResult(mrCancel);
    return mrCancel;
}

} // namespace zrv

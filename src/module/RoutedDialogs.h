#pragma once
// TRoutedDialogPresenter: the presenter a controller installs when its shell routes the window's
// dialogs (a run without a person). Nothing is shown: each message dialog is handed to the
// shell's handler and answered with its default button; a modal window is reported by its
// caption and cancelled without being shown.

#include "module/DLLBaseCtrller.h"
#include "platform/components/Dialogs.h"

namespace zrv {

class TRoutedDialogPresenter : public TDialogPresenter {
public:
    explicit TRoutedDialogPresenter(ControllerDialogHandler handler);

    TModalResult MessageDialog(const TMessageDialogRequest& request) override;
    TModalResult ShowModal(TCustomForm& form) override;

private:
    void Tell(const ControllerDialog& dialog) const;

    ControllerDialogHandler handler_;
};

} // namespace zrv

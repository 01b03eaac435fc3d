#pragma once
// TMessageLog: the message system of a module window. Message codes ("E;000038;param") are
// turned into texts through the host's templates, logged and, for positive numbers, shown as
// dialogs of the type their letter gives; errors without a code are only logged. Two logs grow
// until cleared: every code shown or recorded, and every distinct text (a caller that wants to
// know why something failed reads the text log). A third log keeps the codes recorded without a
// dialog, the problems nobody has been told of yet. In quiet mode only error dialogs are shown.
//
// The log composes each dialog (buttons' captions and font as the interface code page asks);
// the window presents it, so the log itself needs no widgets.

#include "forms/base/CallErrors.h"
#include "platform/components/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

namespace zrv {

class THostServices;
struct TBaseSession;

class TMessageLog {
public:
    // Shows a composed dialog and returns the button pressed.
    using TPresenter = std::function<TModalResult(TMessageDialogRequest& request)>;
    // Whether the window wants no messages at all just now (leaving a field towards Cancel).
    using TMutedCheck = std::function<bool()>;

    TMessageLog(const TBaseSession& session, const THostServices& host);

    void SetPresenter(TPresenter presenter) { presenter_ = std::move(presenter); }
    void SetMutedCheck(TMutedCheck muted) { muted_ = std::move(muted); }

    // Records a message code and shows it when its number is positive; an empty code clears the
    // logs.
    void ShowMessageCode(const std::string& code);
    // Records an error without a code ("E;-1") and its trimmed text; an empty text clears the
    // logs.
    void RecordError(const std::string& text);
    // A failed call: its message code shown when it has one, else its text recorded.
    void Report(const TCallFailure& failure);
    void Clear();
    void ClearUnshown() { unshownLog_.clear(); }

    std::string GetMessageText(const std::string& type, const std::string& number) const;
    // A template formatted with the arguments, shown with the type's dialog and default buttons
    // (or the buttons given); the logs stay as they are.
    TModalResult ShowTypedMessage(const std::string& type, const std::string& number,
        const std::vector<std::string>& arguments, TMsgDlgButtons buttons = 0);
    // A dialog as the window shows it: nothing (0) in quiet mode unless it is an error.
    // `code` names the message code the text was made from, for whoever presents it.
    TModalResult ShowDialogBox(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
        const std::string& code = {});
    // A yes/no question whose "Yes" loses something: "No" is the default button and Esc's answer.
    // True only for "Yes".
    bool AskBeforeLosing(const std::string& text);
    // The dialog request: text, type, buttons, and for a Chinese interface the buttons' Chinese
    // captions and the interface's font. The caption and owner are the window's to add.
    TMessageDialogRequest DialogRequest(
        const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) const;

    const std::string& MessageCodeLog() const { return codeLog_; }
    const std::string& MessageTextLog() const { return textLog_; }
    // The codes recorded without a dialog since the logs were last cleared.
    const std::string& UnshownLog() const { return unshownLog_; }
    bool QuietMessages() const { return quiet_; }
    void SetQuietMessages(bool quiet) { quiet_ = quiet; }

private:
    bool Muted() const { return muted_ && muted_(); }
    void AddText(const std::string& text);

    const TBaseSession& session_;
    const THostServices& host_;
    TPresenter presenter_;
    TMutedCheck muted_;
    std::string codeLog_;
    std::string textLog_;
    std::string unshownLog_;
    bool quiet_ = false;
};

} // namespace zrv

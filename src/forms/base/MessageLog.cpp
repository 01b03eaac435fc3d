/*
 * The message system of a module window, built on the session for code page and conversion and on
 * the host services for message templates. Codes and errors feed three text logs held as ";
 * "-separated strings until Clear or an empty input clears them. Every dialog passes through
 * ShowDialogBox or AskBeforeLosing, which compose a request with DialogRequest and hand it to the
 * window's presenter, or to ShowMessageDialog when none is set.
 */
#include "forms/base/MessageLog.h"

#include "forms/base/BaseGeneU.h"
#include "forms/base/BaseSession.h"
#include "forms/base/HostServices.h"
#include "lang/CodeConverter.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"

namespace zrv {

TMessageLog::TMessageLog(const TBaseSession& session, const THostServices& host)
    : session_(session)
    , host_(host)
{
}

void TMessageLog::Clear()
{
    codeLog_.clear();
    textLog_.clear();
    unshownLog_.clear();
}

void TMessageLog::AddText(const std::string& text)
{
    // A text already contained anywhere in the log, even inside a longer one, is not added again.
    if (textLog_.find(text) == std::string::npos)
        textLog_ += text + "; ";
}

void TMessageLog::ShowMessageCode(const std::string& code)
{
    // While muted, nothing is logged or shown, not even the clearing an empty code would cause.
    if (Muted())
        return;
    if (code.empty()) {
        Clear();
        return;
    }
    // Every code reaches the code log, and its text the text log, whether or not a dialog follows.
    codeLog_ += code + "; ";
    const TMessageCode m = ParseMessageCode(code);
    if (!m.show)
        unshownLog_ += code + "; ";
    const std::string text = MessageTextFor(GetMessageText(m.type, m.number), m.params);
    AddText(text);
    if (m.show)
        ShowDialogBox(text, DialogTypeForLetter(m.type), mbOKOnly, m.type + ";" + m.number);
}

void TMessageLog::RecordError(const std::string& text)
{
    if (Muted())
        return;
    const std::string t = Trim(text);
    if (t.empty()) {
        Clear();
        return;
    }
    // The same "E;-1" marker goes into both code logs, since no dialog reports it.
    codeLog_ += "E;-1; ";
    unshownLog_ += "E;-1; ";
    AddText(t);
}

void TMessageLog::Report(const TCallFailure& failure)
{
    if (failure.code.empty())
        RecordError(failure.text);
    else
        ShowMessageCode(failure.code);
}

std::string TMessageLog::GetMessageText(const std::string& type, const std::string& number) const
{
    return host_.GetMessageText(type, number);
}

TModalResult TMessageLog::ShowTypedMessage(const std::string& type, const std::string& number,
    const std::vector<std::string>& arguments, TMsgDlgButtons buttons)
{
    const std::string text = MessageTextFor(GetMessageText(type, number), arguments);
    return ShowDialogBox(
        text, DialogTypeForLetter(type), buttons ? buttons : DefaultButtonsForLetter(type));
}

TModalResult TMessageLog::ShowDialogBox(
    const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, const std::string& code)
{
    // In quiet mode a non-error dialog is skipped and mrNone returned without composing a request.
    if (quiet_ && type != TMsgDlgType::mtError)
        return mrNone;
    TMessageDialogRequest request = DialogRequest(text, type, buttons);
    request.Code = code;
    return presenter_ ? presenter_(request) : ShowMessageDialog(request);
}

bool TMessageLog::AskBeforeLosing(const std::string& text)
{
    TMessageDialogRequest request
        = DialogRequest(text, TMsgDlgType::mtConfirmation, DlgButton(mbYes) | DlgButton(mbNo));
    request.DefaultButton = mbNo;
    return (presenter_ ? presenter_(request) : ShowMessageDialog(request)) == mrYes;
}

TMessageDialogRequest TMessageLog::DialogRequest(
    const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) const
{
    TMessageDialogRequest r;
    r.Text = text;
    r.Type = type;
    r.Buttons = buttons;
    // Button captions are set only when the interface code page is not 437, one for each button
    // bit from mbYes to mbHelp that `buttons` holds.
    if (session_.UICodePage() != "437") {
        for (int b = mbYes; b <= mbHelp; ++b) {
            const auto button = static_cast<TMsgDlgBtn>(b);
            if (buttons & DlgButton(button))
                r.ButtonCaptions[button]
                    = session_.ToDisplay(DialogButtonCaption(MsgDlgButtonName(button)));
        }
    }
    TFont font;
    TCodeConverter::ApplyFont(session_.UIConversionMode(), font);
    // The font is passed only when ApplyFont chose a charset other than DEFAULT_CHARSET; otherwise
    // the presenter keeps its own.
    if (font.Charset() != DEFAULT_CHARSET) {
        r.FontName = font.Name();
        r.FontHeight = font.Height();
        r.FontCharset = font.Charset();
    }
    return r;
}

} // namespace zrv

#pragma once
// TfrmRequestInspector: shows a run request as the confirmation would send it, line by line
// (RequestReadable), and copies its JSON form (RequestJson) to the clipboard. It only shows:
// the window that opens it has built the request and sends nothing.

#include "forms/root/ZRForm.h"

#include <string>
#include <vector>

namespace zrv {

class TBitBtn;
class TMemo;

class TfrmRequestInspector : public TZRForm {
public:
    explicit TfrmRequestInspector(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TMemo* meRequest = nullptr;
    TBitBtn* btnCopy = nullptr;
    TBitBtn* btnClose = nullptr;

    void SetRequest(const std::vector<std::string>& lines, const std::string& json);
    const std::string& Json() const { return json_; }

    // Published handlers.
    void FormCreate(TObject* sender) override;
    void btnCopyClick(TObject* sender);

private:
    std::string json_;
};

// Shows the request modally until the user closes the dialog.
void ShowRequestInspector(
    TComponent* owner, const std::vector<std::string>& lines, const std::string& json);

} // namespace zrv

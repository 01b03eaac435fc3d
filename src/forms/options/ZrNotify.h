#pragma once
// TfrmNotify: the recipients of the notification sent when a job is done, edited in a grid
// (code, name, mobile, mail, type and the three channels message, short message and mail).
// Column 0 picks a recipient: with F2 or its edit button, from the ERP's users through the
// owner window's lookup, or, when the installation runs the portal, from the portal's users.
// The list travels as the recipient XML of RecipientXml.

#include "forms/options/PortalUsers.h"
#include "forms/options/RecipientXml.h"
#include "forms/root/ZRForm.h"

#include <optional>
#include <string>
#include <vector>

namespace zrv {

class TBitBtn;
class TfrmBaseGene;
class TMemo;
class TStringGrid;

class TfrmNotify : public TZRForm {
public:
    explicit TfrmNotify(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TStringGrid* grReceive = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TMemo* me01 = nullptr; // the recipient types
    TMemo* me04 = nullptr; // the hint of the recipient column

    // The installation's portal settings; set before SetUpTypes.
    TPortalSettings Portal;
    // How the portal is called (the installed web-service library unless a caller sets another).
    TWebServiceCall WebService;

    // Keeps the one type line that applies (portal users in portal mode, else ERP users).
    void SetUpTypes();
    // The type list of column 4 and the type every picked recipient gets.
    const std::string& RecipientType() const { return recipientType_; }
    // The grid from a recipient list, and the list from the grid ("N" when nobody is named).
    void ReadRecipients(const std::string& xml);
    std::string WriteRecipients() const;
    // The grid's data rows.
    std::vector<TRecipientRow> GridRows() const;
    // Picks a recipient into the current row (column 0 only).
    void LookupRecipient();

    // Published handlers.
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void grReceiveEditButtonClick(TObject* sender);

private:
    TfrmBaseGene* Window() const;
    void LookupErpUser(int row);
    void LookupPortalUser(int row);
    void SetUpGrid();
    std::string recipientType_;
    std::vector<std::string> allTypes_; // me01 as designed
};

// Edits a recipient list in the dialog, modally: the list built from the grid when the user
// confirms, else `xml` as it was.
std::string EditRecipients(TComponent* owner, const std::string& xml, const std::string& startup,
    const std::string& address);

} // namespace zrv

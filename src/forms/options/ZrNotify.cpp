/*
 * A dialog that edits notification recipients in a grid. EditRecipients opens it modally, sets the
 * portal settings, filters the recipient types and fills rows from XML; on OK it writes the grid
 * back to XML, otherwise it returns the input unchanged. F2 or the cell button in the ID column
 * looks up a recipient, through the owning window's lookup or a portal web service call, as
 * Portal.Startup decides. recipientType_, chosen in SetUpTypes, is the only type offered and the
 * type given to looked-up rows.
 */
#include "forms/options/ZrNotify.h"

#include "forms/base/BaseGene.h"
#include "forms/base/LookupService.h"
#include "forms/options/PortalUser.h"
#include "forms/root/ZRDialogCF.h"
#include "platform/components/BitBtn.h"
#include "platform/components/Memo.h"
#include "platform/components/ModalForm.h"
#include "platform/components/StringGrid.h"

namespace zrv {

namespace {
    constexpr const char* kClass = "TfrmNotify";
    // Header captions used when the language lookup gives none, one per column in column order.
    constexpr const char* kDefaultTitles[rcColumnCount]
        = { "收件人", "姓名", "手机号码", "邮箱地址", "类型", "消息", "短信", "邮件" };
    // These columns are edited as Y/N check boxes and read back through CheckValue.
    constexpr int kChannelColumns[] = { rcMessage, rcShortMessage, rcMail2 };
} // namespace

const TClassInfo& TfrmNotify::StaticClassInfo()
{
    // A function-local static, so fields and handlers are registered by name only on the first
    // call.
    static const TClassInfo& info = TClassInfo::Define<TfrmNotify>(
        "TfrmNotify", TZRForm::StaticClassInfo(), [](TClassBuilder<TfrmNotify>& c) {
            c.Field("grReceive", &TfrmNotify::grReceive);
            c.Field("BitBtn1", &TfrmNotify::BitBtn1);
            c.Field("BitBtn2", &TfrmNotify::BitBtn2);
            c.Field("me01", &TfrmNotify::me01);
            c.Field("me04", &TfrmNotify::me04);
            c.Handler("FormCreate", &TfrmNotify::FormCreate);
            c.Handler("FormShow", &TfrmNotify::FormShow);
            c.Handler("FormKeyDown", &TfrmNotify::FormKeyDown);
            c.Handler("grReceiveEditButtonClick", &TfrmNotify::grReceiveEditButtonClick);
        });
    return info;
}

TfrmNotify::TfrmNotify(TComponent* owner)
    : TZRForm(owner)
    , WebService(InstalledWebServiceCall())
{
}

// Null when the owner is not a TfrmBaseGene; the ERP lookup then does nothing and the portal
// request gets empty IDs.
TfrmBaseGene* TfrmNotify::Window() const { return dynamic_cast<TfrmBaseGene*>(Owner()); }

void TfrmNotify::FormCreate(TObject* sender)
{
    TZRForm::FormCreate(sender);
    TakeOwnerCodePages(*this, Owner());
    ConvertTexts();
    SetUpGrid();
}

void TfrmNotify::SetUpGrid()
{
    if (!grReceive)
        return;
    TColumnEditor channel;
    channel.Kind = TCellEditorKind::ceCheckBox;
    channel.SetCheckValues("Y;N");
    for (int c : kChannelColumns)
        grReceive->SetColumnEditor(c, channel);
    SetUpTypes();
}

void TfrmNotify::SetUpTypes()
{
    // Lines are kept when their first character matches the first character of the wanted type.
    const std::string wanted = Portal.PortalMode() ? kPortalUserType : kErpUserType;
    recipientType_.clear();
    if (me01) {
        // The lines as designed, whatever an earlier call kept.
        if (allTypes_.empty())
            for (int i = 0; i < me01->Lines()->Count(); ++i)
                allTypes_.push_back(me01->Lines()->Get(i));
        me01->Lines()->Clear();
        for (const std::string& line : allTypes_)
            if (line.substr(0, 1) == wanted.substr(0, 1))
                me01->Lines()->Add(line);
        // The first kept line becomes the type; if no line matches, the type and the pick list
        // stay empty.
        if (me01->Lines()->Count() > 0)
            recipientType_ = me01->Lines()->Get(0);
    }
    if (grReceive) {
        TColumnEditor types;
        types.Kind = TCellEditorKind::cePickList;
        if (!recipientType_.empty())
            types.PickList.push_back(recipientType_);
        grReceive->SetColumnEditor(rcType, types);
    }
}

void TfrmNotify::FormShow(TObject* sender)
{
    TZRForm::FormShow(sender);
    if (!grReceive)
        return;
    // The hint as the language files word it.
    TColumnEditor recipient;
    recipient.Kind = TCellEditorKind::ceEditButton;
    // The hint stays empty when me04 has no lines.
    if (me04 && me04->Lines()->Count() > 0)
        recipient.Hint = me04->Lines()->Get(0);
    grReceive->SetColumnEditor(rcID, recipient);
    // Row 0 holds the headers, each looked up under the key "Cells" plus the column number plus
    // "0".
    for (int c = 0; c < rcColumnCount; ++c)
        grReceive->SetCells(
            c, 0, LookupText(kClass, "Cells" + std::to_string(c) + "0", true, kDefaultTitles[c]));
    // Starts in the ID column of the first data row.
    grReceive->SetCurrentCell(rcID, 1);
    if (grReceive->CanFocus())
        grReceive->SetFocus();
}

void TfrmNotify::ReadRecipients(const std::string& xml)
{
    if (!grReceive)
        return;
    // An empty type is passed as an empty list.
    const std::vector<std::string> types
        = recipientType_.empty() ? std::vector<std::string>() : std::vector { recipientType_ };
    const std::vector<TRecipientRow> rows = zrv::ReadRecipients(xml, types);
    grReceive->SetRowCount(2);
    grReceive->ClearRow(1);
    // The grid gets one row per recipient plus the header row: three recipients give four rows.
    grReceive->SetRowCount(static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rcColumnCount; ++c)
            grReceive->SetCells(c, static_cast<int>(r) + 1, rows[r][static_cast<size_t>(c)]);
}

std::vector<TRecipientRow> TfrmNotify::GridRows() const
{
    std::vector<TRecipientRow> rows;
    if (!grReceive)
        return rows;
    for (int r = 1; r < grReceive->RowCount(); ++r) {
        TRecipientRow row;
        for (int c = 0; c < rcColumnCount; ++c)
            row[static_cast<size_t>(c)] = grReceive->Cells(c, r);
        // Channel columns are overwritten with their check values after the plain cell copy.
        for (int c : kChannelColumns)
            row[static_cast<size_t>(c)] = grReceive->CheckValue(c, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string TfrmNotify::WriteRecipients() const { return zrv::WriteRecipients(GridRows()); }

void TfrmNotify::LookupRecipient()
{
    // Acts only in the ID column of a data row.
    if (!grReceive || grReceive->Col() != rcID || grReceive->Row() < 1)
        return;
    const int row = grReceive->Row();
    // Any Startup other than exactly "Y" uses the ERP lookup.
    if (Portal.Startup != "Y")
        LookupErpUser(row);
    else
        LookupPortalUser(row);
}

void TfrmNotify::LookupErpUser(int row)
{
    TfrmBaseGene* window = Window();
    if (!window)
        return;
    Variant answer;
    window->LookupWindow("ZRVMA", "04", Variant(), "", false, answer);
    const std::vector<TLookupRow> rows = TLookupService::Rows(answer);
    // Only the first returned row is used; an empty answer changes nothing.
    if (rows.empty() || rows.front().empty())
        return;
    const TRecipientRow picked = RecipientFromUser(rows.front(), recipientType_);
    // Copies the columns from rcID up to rcMessage in enum order; later columns keep their values.
    for (int c = rcID; c <= rcMessage; ++c)
        grReceive->SetCells(c, row, picked[static_cast<size_t>(c)]);
}

void TfrmNotify::LookupPortalUser(int row)
{
    TfrmBaseGene* window = Window();
    const std::string request = PortalRequest(window ? window->UserID() : std::string(),
        window ? window->CompanyID() : std::string(), PortalLocale(SystemCodePage()));
    const TPortalCall call = CallPortalUsers(Portal.Address, request, WebService);
    if (!call.Message.empty())
        ShowDialog(call.Message, TMsgDlgType::mtCustom, mbOKOnly);
    if (call.Reply.empty())
        return;
    const std::optional<TPortalUser> user = PickPortalUser(this, ReadPortalReply(call.Reply).Users);
    if (!user || !grReceive)
        return;
    grReceive->SetCells(rcID, row, user->first);
    grReceive->SetCells(rcName, row, user->second);
    grReceive->SetCells(rcType, row, recipientType_);
    // A portal user gets the message channel set to "Y".
    grReceive->SetCells(rcMessage, row, "Y");
}

void TfrmNotify::FormKeyDown(TObject*, uint16_t& key, TShiftState shift)
{
    if (key != VK_F2 || (shift & ssModifiers) || !grReceive || ActiveControl() != grReceive)
        return;
    // Only F2 with no modifier, while the grid has focus; the key is cleared so it goes no
    // further.
    key = 0;
    RunGuarded(*this, [this] { LookupRecipient(); });
}

void TfrmNotify::grReceiveEditButtonClick(TObject*)
{
    RunGuarded(*this, [this] { LookupRecipient(); });
}

std::string EditRecipients(TComponent* owner, const std::string& xml, const std::string& startup,
    const std::string& address)
{
    TModalForm<TfrmNotify> form(owner);
    form->Portal = TPortalSettings { startup, address };
    // Runs again because FormCreate ran before Portal was set, so the types now match the portal
    // mode.
    form->SetUpTypes();
    form->ReadRecipients(xml);
    // Cancelling returns the input XML unchanged.
    return form->ShowModal() == mrOk ? form->WriteRecipients() : xml;
}

} // namespace zrv

/*
 * Lets the user pick one portal user from a grid. PickPortalUser fills the grid through SetUsers
 * before ShowModal. FormShow then sets the looked-up column titles and focuses the first data row.
 * FormClose records the user of the current row, and PickPortalUser returns that user only after
 * an OK close.
 */
#include "forms/options/PortalUser.h"

#include "platform/components/BitBtn.h"
#include "platform/components/ModalForm.h"
#include "platform/components/StringGrid.h"

namespace zrv {

namespace {
    constexpr const char* kClass = "TfrmPortalUser";
}

const TClassInfo& TfrmPortalUser::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TfrmPortalUser>(
        "TfrmPortalUser", TfrmZRDialog::StaticClassInfo(), [](TClassBuilder<TfrmPortalUser>& c) {
            c.Field("grUser", &TfrmPortalUser::grUser);
            c.Field("BitBtn1", &TfrmPortalUser::BitBtn1);
            c.Field("BitBtn2", &TfrmPortalUser::BitBtn2);
            c.Handler("FormCreate", &TfrmPortalUser::FormCreate);
            c.Handler("FormShow", &TfrmPortalUser::FormShow);
            c.Handler("FormClose", &TfrmPortalUser::FormClose);
        });
    return info;
}

TfrmPortalUser::TfrmPortalUser(TComponent* owner)
    : TfrmZRDialog(owner)
{
}

// The caption is read before the base FormCreate and restored after it, undoing whatever caption
// the base sets.
void TfrmPortalUser::FormCreate(TObject* sender)
{
    // The dialog names what it lists rather than the window that opened it.
    const std::string caption = Caption();
    TfrmZRDialog::FormCreate(sender);
    SetCaption(caption);
}

void TfrmPortalUser::SetUsers(const std::vector<TPortalUser>& users)
{
    // The count is kept even when there is no grid, because FormClose uses it to tell real rows
    // from the empty row.
    userCount_ = users.size();
    if (!grUser)
        return;
    // Row 0 holds the titles, so n users need n + 1 rows; with no users, row 1 still exists and is
    // cleared so no earlier text shows in it.
    grUser->SetRowCount(static_cast<int>(users.size()) + 1);
    grUser->ClearRow(1);
    for (size_t i = 0; i < users.size(); ++i) {
        grUser->SetCells(0, static_cast<int>(i) + 1, users[i].first);
        grUser->SetCells(1, static_cast<int>(i) + 1, users[i].second);
    }
}

void TfrmPortalUser::FormShow(TObject* sender)
{
    TfrmZRDialog::FormShow(sender);
    if (!grUser)
        return;
    grUser->SetCells(0, 0, LookupText(kClass, "Cells00", true, "用户编号"));
    grUser->SetCells(1, 0, LookupText(kClass, "Cells10", true, "用户名称"));
    // Column 0 of row 1 is the first user, or the empty row of an empty list.
    grUser->SetCurrentCell(0, 1);
    if (grUser->CanFocus())
        grUser->SetFocus();
}

void TfrmPortalUser::FormClose(TObject*, TCloseAction&)
{
    // Cleared first, so a close without a valid row answers nothing rather than an earlier choice.
    answer_.reset();
    // The titles and the empty row of an empty list are nobody.
    if (!grUser || userCount_ == 0)
        return;
    const int row = grUser->Row();
    // Data rows run from 1 to userCount_; with 3 users, for example, row 0 (the titles) or any row
    // above 3 gives no answer.
    if (row < 1 || row > static_cast<int>(userCount_))
        return;
    answer_ = TPortalUser { grUser->Cells(0, row), grUser->Cells(1, row) };
}

std::optional<TPortalUser> PickPortalUser(TComponent* owner, const std::vector<TPortalUser>& users)
{
    if (users.empty())
        return std::nullopt; // nobody to choose: no dialog that could hand back its titles
    TModalForm<TfrmPortalUser> form(owner);
    form->SetUsers(users);
    // A cancel returns nothing even though FormClose has already recorded the current row.
    if (form->ShowModal() == mrOk)
        return form->Answer();
    return std::nullopt;
}

} // namespace zrv

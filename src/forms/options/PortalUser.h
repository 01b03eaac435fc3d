#pragma once
// TfrmPortalUser: the portal's users in a read-only grid (id and name), one to choose.

#include "forms/options/PortalUsers.h"
#include "forms/root/ZRDialogCF.h"

#include <optional>
#include <vector>

namespace zrv {

class TBitBtn;
class TStringGrid;

class TfrmPortalUser : public TfrmZRDialog {
public:
    explicit TfrmPortalUser(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TStringGrid* grUser = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;

    // One grid row per user (an empty list still shows one empty row).
    void SetUsers(const std::vector<TPortalUser>& users);
    // The user of the current row when the dialog closed; none when the list was empty.
    const std::optional<TPortalUser>& Answer() const { return answer_; }

    // Published handlers.
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void FormClose(TObject* sender, TCloseAction& action);

private:
    size_t userCount_ = 0;
    std::optional<TPortalUser> answer_;
};

// Shows the users and returns the one the user confirmed; nothing when the dialog was
// cancelled or there was nobody to choose.
std::optional<TPortalUser> PickPortalUser(TComponent* owner, const std::vector<TPortalUser>& users);

} // namespace zrv

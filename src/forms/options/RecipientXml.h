#pragma once
// The notification-recipient list as the server reads it, and the rows of the recipient grid it
// comes from: `<?xml version="1.0" encoding="GB2312"?><Root><R1 ID=".." Name=".." Mob=".."
// Mail=".." Type="1" Msg="YNN"/>...</Root>`, one element per grid row that has a recipient,
// named after the row's number; "N" stands for an empty list. No widgets here: the dialog moves
// the rows in and out of its grid.

#include <array>
#include <string>
#include <vector>

namespace zrv {

// The columns of a recipient row, as in the grid.
enum TRecipientColumn : int {
    rcID = 0, // recipient code: ERP user code or portal user id
    rcName,
    rcMobile,
    rcMail,
    rcType, // a line of the type list ("1.系统用户", "5.Portal用户")
    rcMessage, // "Y" or "N", the three channels
    rcShortMessage,
    rcMail2,
    rcColumnCount
};

using TRecipientRow = std::array<std::string, rcColumnCount>;

// The prolog every recipient list starts with.
inline constexpr const char* kRecipientProlog = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// The empty list.
inline constexpr const char* kNoRecipients = "N";

// The recipient types: an ERP user, a portal user.
inline constexpr const char* kErpUserType = "1.系统用户";
inline constexpr const char* kPortalUserType = "5.Portal用户";

// The list written from grid rows: row i (from 0) is grid row i + 1 and its element "R<i+1>";
// rows without a recipient code are skipped, so the numbers can have gaps. "N" when no row has
// a recipient. Names, codes and addresses are escaped; the attributes keep their order.
std::string WriteRecipients(const std::vector<TRecipientRow>& rows);

// The grid rows of a list: every child of the root named "R" and digits, in document order,
// into consecutive rows (so gaps in the numbers lose nothing). "Type" picks the first line of
// `types` that starts with it (none: empty); each "Y" of "Msg" checks its channel, everything
// else reads "N". A text that is not a recipient list gives one empty row; there is always at
// least one row.
std::vector<TRecipientRow> ReadRecipients(
    const std::string& text, const std::vector<std::string>& types);

// The list a newly checked notification starts with: the current user alone, as a portal user
// with the message channel.
std::string DefaultRecipients(const std::string& userID);

// An empty row (channels "N").
TRecipientRow EmptyRecipientRow();

// The row of a user picked in the ERP's user lookup ([code, name, mobile, mail, ...], possibly
// shorter): its values, the type line and the message channel.
TRecipientRow RecipientFromUser(const std::vector<std::string>& user, const std::string& type);

} // namespace zrv

#pragma once
// The portal's users: the request of the portal web service's "PORTAL.getAllUser", the call,
// and the reading of its reply (a "Status" element with "code" and "Description", and "Record"
// elements of "Field" elements named "Id" and "Name"). No widgets here: the caller shows the
// failure message and offers the users.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zrv {

class Variant;

inline constexpr const char* kPortalMethod = "PORTAL.getAllUser";

// A portal user: [id, name].
using TPortalUser = std::pair<std::string, std::string>;

// The portal settings of the installation.
struct TPortalSettings {
    std::string Startup; // "Y": notifications go through the portal
    std::string Address; // the portal web service
    // Portal mode: the portal is switched on and has an address.
    bool PortalMode() const { return Startup == "Y" && !Address.empty(); }
};

// The two settings are rows of the installation's parameter table, read through the counter's
// "SIMPLESQL" with these texts and the column "MA003".
inline constexpr const char* kPortalStartupSQL
    = "SELECT MA003 FROM ZRVINTMA WHERE MA001='StartupPortal' ";
inline constexpr const char* kPortalAddressSQL
    = "SELECT MA003 FROM ZRVINTMA WHERE MA001='Portal WS' ";
// The value of such an answer: element [0][0] of a non-empty array (a two-dimensional answer:
// its first element); nothing for any other answer.
std::optional<std::string> CounterValue(const Variant& answer);

// "zh_CN" for system code page "936", "zh_TW" for "950", else "ch_US".
std::string PortalLocale(const std::string& systemCodePage);

// The request text; the user and company codes are escaped.
std::string PortalRequest(
    const std::string& userID, const std::string& companyID, const std::string& locale);

// What a reply says.
struct TPortalReply {
    bool Parsed = false; // the reply is an XML document
    bool HasStatus = false; // it has a "Status" element with a "code"
    std::string Code;
    std::string Description;
    std::vector<TPortalUser> Users; // every "Record", in document order
    bool Succeeded() const { return HasStatus && Code == "0"; }
};

// Reads a reply in the encoding its declaration names (UTF-8 when none), loading nothing from
// outside it.
TPortalReply ReadPortalReply(const std::string& reply);

// The outcome of a call: the reply as received and, when the call or the portal failed, the
// message to show the user.
struct TPortalCall {
    std::string Reply;
    std::string Message;
};

// Sends the request to the service at `address` through `call` (endpoint, method, request →
// reply; raises on failure, an empty reply when the web-service library is missing) and checks
// the status of the reply. Nothing is sent without an address.
using TWebServiceCall
    = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
TPortalCall CallPortalUsers(
    const std::string& address, const std::string& request, const TWebServiceCall& call);

// The web-service call of the installation (the outside library "CallWebService.dll").
TWebServiceCall InstalledWebServiceCall();

} // namespace zrv

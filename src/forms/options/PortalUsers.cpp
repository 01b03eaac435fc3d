/*
 * Reads the answers of the portal settings, builds the user-list request, calls the service
 * through a function passed in, and reads the XML reply. CallPortalUsers sends only when it has an
 * address and a callable. It turns a raised error, an unparsable reply, a missing status or a
 * non-zero code into a message, while an empty reply gives neither reply text nor message.
 */
#include "forms/options/PortalUsers.h"

#include "lib/WebService.h"
#include "lib/XmlHelpers.h"
#include "platform/Markup.h"
#include "platform/Variant.h"

#include <libxml/tree.h>

#include <exception>

namespace zrv {

namespace {

    constexpr const char* kCallFailed = "Call portal webservice error! ";

} // namespace

std::optional<std::string> CounterValue(const Variant& answer)
{
    // Examples: the answer [["Y"]] gives "Y" from its nested first item; a two-dimensional array
    // whose first element is "Y" gives "Y"; a one-dimensional array of plain values gives nothing.
    if (!answer.IsArray() || answer.Items().empty())
        return std::nullopt;
    const Variant& first = answer.Items().front();
    if (first.IsArray()) {
        if (first.Items().empty())
            return std::nullopt;
        return first.Items().front().ToString();
    }
    if (answer.DimCount() == 2)
        return first.ToString();
    return std::nullopt;
}

std::string PortalLocale(const std::string& systemCodePage)
{
    if (systemCodePage == "936")
        return "zh_CN";
    if (systemCodePage == "950")
        return "zh_TW";
    // Any other code page, an empty text included, gets "ch_US".
    return "ch_US";
}

std::string PortalRequest(
    const std::string& userID, const std::string& companyID, const std::string& locale)
{
    // Only the three values are escaped; the password attribute is always sent empty, and so is
    // the request content.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     "
                       "<Authentication user=\"")
        + EscapeMarkup(userID) + "\" password=\"\"/> "
        + "    <Connection application=\"TARVO\" source=\"\"/> " + "    <Organization name=\""
        + EscapeMarkup(companyID) + "\"/> " + "    <Locale language=\"" + EscapeMarkup(locale)
        + "\"/> " + "  </Access> " + "  <RequestContent/> " + "</Request>";
}

TPortalReply ReadPortalReply(const std::string& reply)
{
    TPortalReply result;
    XmlDocument doc = LoadXmlByDeclaration(reply);
    if (doc.IsEmpty())
        return result;
    result.Parsed = true;
    // The code and the description are looked up separately, so they may come from different
    // Status elements.
    if (xmlNodePtr status = SelectSingleNode(doc.Node(), "//Status[@code]")) {
        result.HasStatus = true;
        result.Code = GetAttr(status, "code");
    }
    if (xmlNodePtr status = SelectSingleNode(doc.Node(), "//Status[@Description]"))
        result.Description = GetAttr(status, "Description");
    // Every Record element, at any depth, gives one user: the id, then the name, each taken from
    // the "value" attribute of the Field child with that name.
    for (xmlNodePtr record : SelectNodes(doc.Node(), "//Record")) {
        if (record->type != XML_ELEMENT_NODE)
            continue;
        result.Users.emplace_back(GetAttr(SelectSingleNode(record, "Field[@name='Id']"), "value"),
            GetAttr(SelectSingleNode(record, "Field[@name='Name']"), "value"));
    }
    return result;
}

TPortalCall CallPortalUsers(
    const std::string& address, const std::string& request, const TWebServiceCall& call)
{
    TPortalCall result;
    if (address.empty() || !call)
        return result;
    try {
        result.Reply = call(address, kPortalMethod, request);
    } catch (const WebServiceError& e) {
        result.Reply = e.Answer();
        result.Message = kCallFailed + std::string(e.what()) + "\n\rResult:" + result.Reply;
        return result;
    } catch (const std::exception& e) {
        result.Message = kCallFailed + std::string(e.what()) + "\n\rResult:";
        return result;
    }
    // An empty reply returns with no message, so the caller gets neither users nor a failure text.
    if (result.Reply.empty())
        return result;
    const TPortalReply reply = ReadPortalReply(result.Reply);
    if (!reply.Parsed)
        result.Message
            = kCallFailed + std::string("\n\rThe portal's reply is not an XML document.");
    else if (!reply.HasStatus)
        result.Message = kCallFailed + std::string("\n\rThe portal's reply has no status.");
    else if (reply.Code != "0")
        result.Message = kCallFailed + std::string("\n\r") + reply.Description;
    return result;
}

TWebServiceCall InstalledWebServiceCall()
{
    return [](const std::string& endpoint, const std::string& method, const std::string& request) {
        return CallWebService(endpoint, method, request);
    };
}

} // namespace zrv

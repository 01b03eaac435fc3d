// The recipient list and the portal's users without widgets: writing and reading the recipient
// XML, the portal request, the reading of portal replies and the checks of a portal call.

#include "forms/options/PortalUsers.h"
#include "forms/options/RecipientXml.h"
#include "lib/WebService.h"
#include "platform/CodePage.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace zrv;

namespace {

// Allowed type lists passed to ReadRecipients; a stored Type outside the list reads as empty.
const std::vector<std::string> kErpTypes { kErpUserType };
const std::vector<std::string> kPortalTypes { kPortalUserType };

// The first three characters of msg fill the three channel columns, and missing characters give
// empty cells: "YN" gives "Y", "N", "".
TRecipientRow Row(std::string id, std::string name, std::string mob, std::string mail,
    std::string type, std::string msg)
{
    TRecipientRow row;
    row[rcID] = std::move(id);
    row[rcName] = std::move(name);
    row[rcMobile] = std::move(mob);
    row[rcMail] = std::move(mail);
    row[rcType] = std::move(type);
    for (size_t k = 0; k < 3; ++k)
        row[static_cast<size_t>(rcMessage) + k] = k < msg.size() ? std::string(1, msg[k]) : "";
    return row;
}

TEST(RecipientXml, WritesTheElementsOfFilledRowsWithTheirRowNumbers)
{
    // Row 2 has no recipient: the numbers keep the gap.
    const std::vector<TRecipientRow> rows {
        Row("E0102", "钱晓东", "13900001102", "qian.xd@demo.example", kErpUserType, "YNY"),
        Row("", "nobody", "", "", "", "YYY"), Row("P0003", "林志明", "", "", kPortalUserType, "NNN")
    };
    // Row 2 is skipped because its ID is empty, though it has a name and channels. Each element is
    // numbered by its row's position, so R2 never appears. Mob and Mail are written only when
    // filled; ERP rows get Type 1 and portal rows Type 5.
    EXPECT_EQ(WriteRecipients(rows),
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>"
        "<R1 ID=\"E0102\" Name=\"钱晓东\" Mob=\"13900001102\" Mail=\"qian.xd@demo.example\" "
        "Type=\"1\" Msg=\"YNY\"/>"
        "<R3 ID=\"P0003\" Name=\"林志明\" Type=\"5\" Msg=\"NNN\"/></Root>");
}

TEST(RecipientXml, EscapesNamesCodesAndAddresses)
{
    const std::vector<TRecipientRow> rows { Row(
        "A&B\"<", "R&D \"Lab\" <1>", "1<2", "a\"b@x\" Type=\"9", "", "YNN") };
    const std::string xml = WriteRecipients(rows);
    // Quotes, ampersands and angle brackets are escaped in every attribute. The mail text that
    // looks like a Type attribute stays inside Mail.
    EXPECT_EQ(xml,
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"A&amp;B&quot;&lt;\" "
        "Name=\"R&amp;D &quot;Lab&quot; &lt;1&gt;\" Mob=\"1&lt;2\" "
        "Mail=\"a&quot;b@x&quot; Type=&quot;9\" Msg=\"YNN\"/></Root>");
    const auto back = ReadRecipients(xml, kErpTypes);
    ASSERT_EQ(back.size(), 1u);
    // Read back with the ERP types, the empty type stays empty and the row equals the one written.
    EXPECT_EQ(back[0], rows[0]);
}

TEST(RecipientXml, RoundTripKeepsEveryRecipientAcrossGaps)
{
    const std::vector<TRecipientRow> grid { Row("", "", "", "", "", "NNN"),
        Row("DS", "系统管理员", "13800000001", "admin@demo.example", kPortalUserType, "YNN"),
        Row("", "", "", "", "", "NNN"),
        Row("P0005", "研发部 \"R&D\" <公共邮箱>", "", "", kPortalUserType, "NYY") };
    const std::string xml = WriteRecipients(grid);
    // The elements are numbered R2 and R4 after the grid rows 2 and 4.
    EXPECT_NE(xml.find("<R2 "), std::string::npos);
    EXPECT_NE(xml.find("<R4 "), std::string::npos);
    // Read back into consecutive rows: nothing is lost for the gap before R2 or between R2 and
    // R4, and writing again gives the same recipients.
    const auto rows = ReadRecipients(xml, kPortalTypes);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], grid[1]);
    EXPECT_EQ(rows[1], grid[3]);
    // Writing the consecutive rows renumbers them R1 and R2, and reading that again gives the same
    // rows.
    EXPECT_EQ(ReadRecipients(WriteRecipients(rows), kPortalTypes), rows);
}

TEST(RecipientXml, EmptyListsAndTextsThatAreNoList)
{
    // Nobody named: "N"; reading "N" (or anything unreadable) gives one empty row.
    EXPECT_EQ(WriteRecipients({ Row("", "x", "1", "a@b", kErpUserType, "YYY") }), "N");
    EXPECT_EQ(WriteRecipients({}), "N");
    // "N", empty text, text that cannot be parsed, another root, or unknown element names each
    // read as one empty row.
    for (const std::string text : { "N", "", "<Root", "<Other/>", "<Root><X ID=\"1\"/></Root>" }) {
        const auto rows = ReadRecipients(text, kErpTypes);
        ASSERT_EQ(rows.size(), 1u) << text;
        EXPECT_EQ(rows[0], EmptyRecipientRow()) << text;
    }
}

TEST(RecipientXml, ReadsTypesAndChannelsForgivingly)
{
    struct Case {
        const char* element;
        std::vector<std::string> types;
        const char* type;
        const char* channels;
    };
    const Case cases[] = {
        // The default list's portal type matches no line without portal mode.
        { "<R1 ID=\"796\" Name=\"\" Type=\"5\" Msg=\"YNN\"/>", kErpTypes, "", "YNN" },
        { "<R1 ID=\"796\" Name=\"\" Type=\"5\" Msg=\"YNN\"/>", kPortalTypes, kPortalUserType,
            "YNN" },
        { "<R1 ID=\"a\" Type=\"1.\" Msg=\"NYN\"/>", kErpTypes, "", "NYN" },
        // Short, missing or odd channel texts: what is not "Y" is "N".
        { "<R1 ID=\"a\" Msg=\"Y\"/>", kErpTypes, "", "YNN" },
        { "<R1 ID=\"a\" Msg=\"\"/>", kErpTypes, "", "NNN" },
        { "<R1 ID=\"a\"/>", kErpTypes, "", "NNN" },
        { "<R1 ID=\"a\" Msg=\"yYxY\"/>", kErpTypes, "", "NYN" },
    };
    for (const Case& c : cases) {
        const auto rows
            = ReadRecipients(std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>")
                    + c.element + "</Root>",
                c.types);
        ASSERT_EQ(rows.size(), 1u) << c.element;
        EXPECT_EQ(rows[0][rcType], c.type) << c.element;
        std::string channels;
        // The channel columns in grid order: message, short message, mail.
        for (int col : { rcMessage, rcShortMessage, rcMail2 })
            channels += rows[0][static_cast<size_t>(col)];
        EXPECT_EQ(channels, c.channels) << c.element;
    }
}

TEST(RecipientXml, DefaultListNamesTheUser)
{
    // The default list names the given user with the portal type 5 and only the first channel on.
    EXPECT_EQ(DefaultRecipients("796"),
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"796\" Name=\"\" Type=\"5\" "
        "Msg=\"YNN\"/></Root>");
    // Without portal mode the row reads with an empty type and is written back without one.
    const auto rows = ReadRecipients(DefaultRecipients("796"), kErpTypes);
    // Read without portal mode, the type is lost, so the rewritten element has no Type.
    EXPECT_EQ(WriteRecipients(rows),
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"796\" Name=\"\" "
        "Msg=\"YNN\"/></Root>");
}

TEST(RecipientXml, PickedUsersFillWhatTheLookupGave)
{
    // Lookup values come in the order ID, name, mobile, mail. A fifth value is ignored, missing
    // ones stay empty, and the channels start as "YNN".
    const std::pair<std::vector<std::string>, TRecipientRow> cases[] = {
        { { "E0102", "钱晓东", "139", "q@x", "采购部" },
            Row("E0102", "钱晓东", "139", "q@x", kErpUserType, "YNN") },
        { { "E0102", "钱晓东" }, Row("E0102", "钱晓东", "", "", kErpUserType, "YNN") },
        { { "E0102" }, Row("E0102", "", "", "", kErpUserType, "YNN") },
    };
    for (const auto& [user, row] : cases)
        EXPECT_EQ(RecipientFromUser(user, kErpUserType), row) << user.size();
}

TEST(PortalUsers, LocaleFollowsTheSystemCodePage)
{
    const std::pair<const char*, const char*> cases[]
        = { { "936", "zh_CN" }, { "950", "zh_TW" }, { "437", "ch_US" }, { "", "ch_US" } };
    for (const auto& [codePage, locale] : cases)
        EXPECT_EQ(PortalLocale(codePage), locale) << codePage;
}

TEST(PortalUsers, RequestCarriesUserCompanyAndLocaleEscaped)
{
    // The request's whitespace and element order are fixed, and the password and source are always
    // empty.
    EXPECT_EQ(PortalRequest("DS", "DEMO", "zh_TW"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication "
        "user=\"DS\" password=\"\"/>     <Connection application=\"TARVO\" source=\"\"/>     "
        "<Organization name=\"DEMO\"/>     <Locale language=\"zh_TW\"/>   </Access>   "
        "<RequestContent/> </Request>");
    const std::string request = PortalRequest("a\"b", "R&D<", "zh_CN");
    EXPECT_NE(request.find("user=\"a&quot;b\""), std::string::npos);
    EXPECT_NE(request.find("name=\"R&amp;D&lt;\""), std::string::npos);
}

TEST(PortalUsers, RepliesAreReadByTheirOwnDeclaration)
{
    // Fields are found by their name attribute in any order. A record without a Name gives an
    // empty name.
    const std::string body = "<Response><Status code=\"0\" Description=\"OK\"/><Content>"
                             "<Record><Field name=\"Name\" value=\"陈美玲\"/>"
                             "<Field name=\"Id\" value=\"P0002\"/></Record>"
                             "<Record><Field name=\"Id\" value=\"P0001\"/></Record>"
                             "</Content></Response>";
    // No declaration: UTF-8 (not GB2312 forced on it).
    TPortalReply reply = ReadPortalReply(body);
    EXPECT_TRUE(reply.Succeeded());
    ASSERT_EQ(reply.Users.size(), 2u);
    EXPECT_EQ(reply.Users[0], (TPortalUser { "P0002", "陈美玲" }));
    EXPECT_EQ(reply.Users[1], (TPortalUser { "P0001", "" }));
    // A GB2312 declaration with GBK bytes is read as GBK.
    const std::string gbk
        = EncodeToCodePage("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + body, cpGB);
    // Encoding must change the bytes; otherwise the second read would not test GBK decoding.
    ASSERT_NE(gbk, "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + body);
    reply = ReadPortalReply(gbk);
    ASSERT_EQ(reply.Users.size(), 2u);
    EXPECT_EQ(reply.Users[0].second, "陈美玲");
}

TEST(PortalUsers, RepliesLoadNothingFromOutside)
{
    // A file written to the temporary folder, which the reply's DOCTYPE names as an external
    // entity.
    const std::string secret = testing::TempDir() + "portal_secret.txt";
    std::ofstream(secret) << "SECRET-VALUE";
    const std::string reply
        = "<?xml version=\"1.0\"?><!DOCTYPE Response [<!ENTITY x SYSTEM \"file://" + secret
        + "\">]><Response><Status code=\"0\" Description=\"&x;\"/><Record>"
        + "<Field name=\"Id\" value=\"1\"/><Field name=\"Name\" "
          "value=\"&x;\"/></Record></Response>";
    const TPortalReply r = ReadPortalReply(reply);
    // Neither the status description nor any user name may carry the file's contents.
    EXPECT_EQ(r.Description.find("SECRET"), std::string::npos);
    for (const auto& user : r.Users)
        EXPECT_EQ(user.second.find("SECRET"), std::string::npos);
}

TEST(PortalUsers, CallsReportFailuresWithTheirMessage)
{
    const std::string users = "<Response><Status code=\"0\" Description=\"OK\"/></Response>";
    struct Case {
        const char* name;
        TWebServiceCall call;
        std::string reply;
        std::string message;
    };
    // An empty reply is no failure and has no message. A nonzero status shows its description. A
    // reply without a status, or one that is not XML, gets a fixed text. A thrown WebServiceError
    // gives its text plus "Result:" and the body, which also becomes the Reply.
    const std::vector<Case> cases {
        { "success", [&](auto&, auto&, auto&) { return users; }, users, "" },
        { "empty reply", [](auto&, auto&, auto&) { return std::string(); }, "", "" },
        { "status",
            [](auto&, auto&, auto&) {
                return std::string("<R><Status code=\"7\" Description=\"停用\"/></R>");
            },
            "<R><Status code=\"7\" Description=\"停用\"/></R>",
            "Call portal webservice error! \n\r停用" },
        { "no status", [](auto&, auto&, auto&) { return std::string("<R><Record/></R>"); },
            "<R><Record/></R>",
            "Call portal webservice error! \n\rThe portal's reply has no status." },
        { "not xml", [](auto&, auto&, auto&) { return std::string("Service unavailable"); },
            "Service unavailable",
            "Call portal webservice error! \n\rThe portal's reply is not an XML document." },
        { "failed call",
            [](auto&, auto&, auto&) -> std::string {
                throw WebServiceError("HTTP status 500", 500, "boom");
            },
            "boom", "Call portal webservice error! HTTP status 500\n\rResult:boom" },
    };
    for (const Case& c : cases) {
        // The call function stands in for the HTTP call. CallPortalUsers passes the address and
        // request to it and keeps whatever it returns or throws.
        const TPortalCall result = CallPortalUsers("http://portal/ws", "<Request/>", c.call);
        EXPECT_EQ(result.Reply, c.reply) << c.name;
        EXPECT_EQ(result.Message, c.message) << c.name;
    }
    // No address: nothing is sent.
    bool called = false;
    // With an empty address the call function is never run.
    CallPortalUsers("", "<Request/>", [&](auto&, auto&, auto&) {
        called = true;
        return users;
    });
    EXPECT_FALSE(called);
}

TEST(PortalUsers, CounterAnswersGiveTheirFirstValue)
{
    // Only an array whose first item is an array yields that inner array's first value. Null, a
    // plain value and empty arrays at either level give none.
    EXPECT_EQ(CounterValue(Variant::ArrayOf({ Variant::ArrayOf({ Variant("Y") }) })), "Y");
    EXPECT_EQ(CounterValue(Variant()), std::nullopt);
    EXPECT_EQ(CounterValue(Variant("Y")), std::nullopt);
    EXPECT_EQ(CounterValue(Variant::ArrayOf({})), std::nullopt);
    EXPECT_EQ(CounterValue(Variant::ArrayOf({ Variant::ArrayOf({}) })), std::nullopt);
    const TPortalSettings settings { "Y", "" };
    // Portal mode needs both the startup "Y" and an address.
    EXPECT_FALSE(settings.PortalMode());
    EXPECT_TRUE((TPortalSettings { "Y", "http://x" }).PortalMode());
}

} // namespace

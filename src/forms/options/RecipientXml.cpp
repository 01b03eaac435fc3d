/*
 * Converts recipient rows to and from the XML list kept for notifications: a Root element whose
 * children R1, R2 and so on carry ID, Name, Mob, Mail, Type and a three-letter Msg of Y/N flags,
 * one per channel in kChannelColumns order. Writing skips rows without an ID and filters every
 * attribute to XML-safe UTF-8. Reading accepts any element named R followed by digits, maps Type
 * back to the line of `types` that starts with that character, and always returns at least one
 * row.
 */
#include "forms/options/RecipientXml.h"

#include "lib/XmlHelpers.h"

#include <libxml/tree.h>

namespace zrv {

namespace {

    // This order fixes the position of each channel's letter in Msg, both when writing and when
    // reading.
    constexpr int kChannelColumns[] = { rcMessage, rcShortMessage, rcMail2 };

    // Keeps what XML 1.0 can carry in an attribute: valid UTF-8 sequences of allowed
    // characters. A stray byte or a control character would make the list unreadable.
    std::string XmlSafe(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const size_t n = text.size();
        for (size_t i = 0; i < n;) {
            const unsigned char c = p[i];
            size_t len = 0;
            uint32_t cp = 0;
            // Each lead byte picks the length: 0xE4, for example, matches 1110xxxx, so len is 3
            // and cp starts with its low four bits; a continuation byte, or 0xF8 or above as a
            // lead, leaves len at 0.
            if (c < 0x80) {
                len = 1;
                cp = c;
            } else if ((c & 0xE0) == 0xC0) {
                len = 2;
                cp = c & 0x1F;
            } else if ((c & 0xF0) == 0xE0) {
                len = 3;
                cp = c & 0x0F;
            } else if ((c & 0xF8) == 0xF0) {
                len = 4;
                cp = c & 0x07;
            }
            // A sequence cut off by the end of the text fails here, before any byte past the end
            // is read.
            bool ok = len > 0 && i + len <= n;
            for (size_t k = 1; ok && k < len; ++k) {
                ok = (p[i + k] & 0xC0) == 0x80;
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            // kMin, indexed by length, rejects overlong forms: C0 80 decodes to 0 but a two-byte
            // form needs at least 0x80. Surrogates, code points above 0x10FFFF, control characters
            // other than tab, line feed and carriage return, and U+FFFE and U+FFFF are dropped as
            // well.
            static constexpr uint32_t kMin[] = { 0, 0, 0x80, 0x800, 0x10000 };
            ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)
                && !(cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) && cp != 0xFFFE
                && cp != 0xFFFF;
            if (ok)
                out.append(text, i, len);
            // On a bad sequence only the lead byte is skipped, and the next byte is tried as a
            // fresh lead, so valid characters after a stray byte survive.
            i += ok ? len : 1;
        }
        return out;
    }

    void AddAttribute(xmlNodePtr element, const char* name, const std::string& value)
    {
        xmlNewProp(element, BAD_CAST name, BAD_CAST XmlSafe(value).c_str());
    }

    // The first character (not byte) of a text.
    std::string FirstCharacter(const std::string& text)
    {
        // Takes the first byte plus the continuation bytes after it: "Ab" gives "A", a three-byte
        // character gives all three bytes, and an empty text gives an empty text.
        size_t len = text.empty() ? 0 : 1;
        while (len < text.size() && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80)
            ++len;
        return text.substr(0, len);
    }

    bool IsRowElement(xmlNodePtr node)
    {
        if (!node || node->type != XML_ELEMENT_NODE || !node->name)
            return false;
        const std::string name = reinterpret_cast<const char*>(node->name);
        // Example: "R12" is a row, while "R" and "Rx1" are not.
        if (name.size() < 2 || name[0] != 'R')
            return false;
        return name.find_first_not_of("0123456789", 1) == std::string::npos;
    }

} // namespace

TRecipientRow EmptyRecipientRow()
{
    TRecipientRow row;
    // Every channel starts as "N", so each row has all three flags defined; the other columns
    // start empty.
    for (int c : kChannelColumns)
        row[static_cast<size_t>(c)] = "N";
    return row;
}

TRecipientRow RecipientFromUser(const std::vector<std::string>& user, const std::string& type)
{
    TRecipientRow row = EmptyRecipientRow();
    // A lookup may answer with fewer columns than code, name, mobile and mail.
    for (int c = rcID; c <= rcMail && static_cast<size_t>(c) < user.size(); ++c)
        row[static_cast<size_t>(c)] = user[static_cast<size_t>(c)];
    // The type and the first channel are set however many columns the lookup gave.
    row[rcType] = type;
    row[rcMessage] = "Y";
    return row;
}

std::string WriteRecipients(const std::vector<TRecipientRow>& rows)
{
    XmlDocument doc;
    xmlNodePtr root = FindOrAddChild(doc.Node(), "Root", true);
    if (!root)
        return kNoRecipients;
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TRecipientRow& row = rows[i];
        // Rows without an ID are skipped, but names follow the row's position, so they can have
        // gaps: if only rows 1 and 3 are filled, they are written as R1 and R3.
        if (row[rcID].empty())
            continue;
        const std::string name = "R" + std::to_string(i + 1);
        xmlNodePtr element = xmlNewChild(root, nullptr, BAD_CAST name.c_str(), nullptr);
        if (!element)
            continue;
        AddAttribute(element, "ID", row[rcID]);
        AddAttribute(element, "Name", row[rcName]);
        // Mob, Mail and Type are written only when they are non-empty; ID, Name and Msg are always
        // written.
        if (!row[rcMobile].empty())
            AddAttribute(element, "Mob", row[rcMobile]);
        if (!row[rcMail].empty())
            AddAttribute(element, "Mail", row[rcMail]);
        // Type keeps only the first character of the filtered text; reading compares it with the
        // first character of each type line.
        if (!row[rcType].empty())
            AddAttribute(element, "Type", FirstCharacter(XmlSafe(row[rcType])));
        std::string msg;
        for (int c : kChannelColumns)
            msg += row[static_cast<size_t>(c)] == "Y" ? 'Y' : 'N';
        AddAttribute(element, "Msg", msg);
        any = true;
    }
    // A list in which no row was written returns kNoRecipients rather than an empty Root.
    if (!any)
        return kNoRecipients;
    return std::string(kRecipientProlog) + NodeXml(root);
}

std::vector<TRecipientRow> ReadRecipients(
    const std::string& text, const std::vector<std::string>& types)
{
    std::vector<TRecipientRow> rows;
    XmlDocument doc = LoadXmlText(text);
    if (xmlNodePtr root = doc.DocumentElement()) {
        for (xmlNodePtr child = root->children; child; child = child->next) {
            if (!IsRowElement(child))
                continue;
            TRecipientRow row = EmptyRecipientRow();
            row[rcID] = GetAttr(child, "ID");
            row[rcName] = GetAttr(child, "Name");
            row[rcMobile] = GetAttr(child, "Mob");
            row[rcMail] = GetAttr(child, "Mail");
            // A Type that is missing, empty or matches no line leaves the type empty; the first
            // matching line wins.
            if (xmlHasProp(child, BAD_CAST "Type")) {
                const std::string type = GetAttr(child, "Type");
                for (const std::string& line : types)
                    if (!type.empty() && FirstCharacter(line) == type) {
                        row[rcType] = line;
                        break;
                    }
            }
            // A short or missing "Msg" leaves the channels it does not name unchecked.
            const std::string msg = GetAttr(child, "Msg");
            for (size_t k = 0; k < 3 && k < msg.size(); ++k)
                if (msg[k] == 'Y')
                    row[static_cast<size_t>(kChannelColumns[k])] = "Y";
            rows.push_back(std::move(row));
        }
    }
    // An empty or unreadable text still gives one empty row, so the caller always has a row to
    // show.
    if (rows.empty())
        rows.push_back(EmptyRecipientRow());
    return rows;
}

std::string DefaultRecipients(const std::string& userID)
{
    // WriteRecipients skips rows without an ID, so for an empty userID the list is written out
    // below instead of coming back as kNoRecipients.
    TRecipientRow row = EmptyRecipientRow();
    row[rcID] = userID;
    row[rcType] = kPortalUserType;
    row[rcMessage] = "Y";
    if (userID.empty()) // nobody to name: still the list the server expects
        return std::string(kRecipientProlog)
            + "<Root><R1 ID=\"\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
    return WriteRecipients({ row });
}

} // namespace zrv

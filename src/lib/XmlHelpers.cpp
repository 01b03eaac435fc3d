/*
 * Reads XML text into libxml2 documents, writes documents and nodes back as UTF-8 text, and finds,
 * creates and reads elements and attributes through XPath. Before parsing, a hand-written scan of
 * the prolog finds the declaration, its encoding and any document type. That result, together with
 * whether the bytes are valid UTF-8, decides the encoding handed to the parser. XmlDocument owns
 * one xmlDoc and remembers the encoding the loaded text declared, so Xml() can repeat it. libxml2
 * error output is silenced by QuietErrors while parsing, evaluating XPath and saving, and a failed
 * load returns the freshly constructed document.
 */
#include "lib/XmlHelpers.h"

#include "platform/CodePage.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <climits>
#include <string_view>

namespace zrv {

namespace {

    // The pointer stays valid only while `s` is alive and unchanged.
    const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

    std::string FromXml(const xmlChar* s)
    {
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    }

    // Text the parser owns and frees with xmlFree.
    std::string TakeXml(xmlChar* s)
    {
        // A null pointer gives an empty text, so callers cannot tell a missing value from an empty
        // one.
        std::string result = FromXml(s);
        if (s)
            xmlFree(s);
        return result;
    }

    // Lowers ASCII letters only, so every `word` passed to StartsWithNoCase must already be
    // lowercase.
    char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    bool StartsWithNoCase(const std::string& text, size_t pos, std::string_view word)
    {
        // Also false when `pos` lies at or past the end, which keeps every index below inside the
        // text.
        if (pos + word.size() > text.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (Lower(text[pos + i]) != word[i])
                return false;
        return true;
    }

    bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Where the text's XML declaration is: the position of "<?xml" and of its "?>".
    struct Prolog {
        // Both a declaration and the document-type scan are looked for from here.
        size_t start = 0; // first character after leading blanks and a byte-order mark
        bool hasDeclaration = false;
        // Stays npos when there is no declaration, or when the declaration has no closing "?>".
        size_t declarationEnd = std::string::npos; // position of the declaration's "?>"
        bool hasEncoding = false;
        std::string encoding;
        bool hasDocType = false;
    };

    // Example: for `<?xml version='1.0' encoding="GBK"?><r/>`, start is 0, the declaration is
    // found, declarationEnd is 34, and the encoding is "GBK".
    Prolog ExaminePrologue(const std::string& text)
    {
        Prolog p;
        size_t i = 0;
        if (text.starts_with("\xEF\xBB\xBF"))
            i = 3;
        while (i < text.size() && IsXmlBlank(text[i]))
            ++i;
        p.start = i;
        // "<?xml" followed by a blank: "<?xml-stylesheet" is a processing instruction, not a
        // declaration.
        if (StartsWithNoCase(text, i, "<?xml") && i + 5 < text.size() && IsXmlBlank(text[i + 5])) {
            p.hasDeclaration = true;
            p.declarationEnd = text.find("?>", i);
            size_t end = p.declarationEnd == std::string::npos ? text.size() : p.declarationEnd;
            // The bound keeps all of "encoding" before the "?>". Because k starts after "<?xml",
            // the character at k - 1 always exists.
            for (size_t k = i + 5; k + 8 <= end; ++k) {
                if (!StartsWithNoCase(text, k, "encoding") || !IsXmlBlank(text[k - 1]))
                    continue;
                size_t e = k + 8;
                while (e < end && IsXmlBlank(text[e]))
                    ++e;
                // A word "encoding" not followed by "=" is skipped, and the search goes on.
                if (e >= end || text[e] != '=')
                    continue;
                // Set before the value is read: an unquoted or unterminated value leaves
                // hasEncoding true with an empty encoding.
                p.hasEncoding = true;
                ++e;
                while (e < end && IsXmlBlank(text[e]))
                    ++e;
                if (e < end && (text[e] == '"' || text[e] == '\'')) {
                    size_t close = text.find(text[e], e + 1);
                    if (close != std::string::npos && close < end)
                        p.encoding = text.substr(e + 1, close - e - 1);
                }
                // Only the first encoding attribute counts.
                break;
            }
        }
        // A document type anywhere in the prolog, that is before the first element.
        size_t k = p.start;
        while ((k = text.find('<', k)) != std::string::npos) {
            if (StartsWithNoCase(text, k, "<!doctype")) {
                p.hasDocType = true;
                break;
            }
            size_t skip;
            if (text.compare(k, 4, "<!--") == 0)
                skip = text.find("-->", k + 4);
            else if (text.compare(k, 2, "<?") == 0)
                skip = text.find("?>", k + 2);
            else
                break; // the root element (or anything else): the prolog is over
            // An unterminated comment or instruction ends the scan without a document type.
            if (skip == std::string::npos)
                break;
            k = skip + 2;
        }
        return p;
    }

    // The encoding to hand the parser for bytes that are not UTF-8.
    const char* LegacyEncodingFor(const std::string& declared)
    {
        // Without a declared encoding, non-UTF-8 bytes are taken as the system's GB or Big5 code
        // page. With neither, the parser decides.
        if (declared.empty()) {
            int cp = SystemCodePage();
            return cp == cpGB ? "GBK" : cp == cpBig5 ? "BIG5" : nullptr;
        }
        // GB2312 texts carry GBK characters in practice; libxml2 refuses them under the
        // narrower name.
        if (SameText(declared, "GB2312") || SameText(declared, "GBK")
            || SameText(declared, "CP936"))
            return "GBK";
        // Any other declared name is left to libxml2, which reads it from the declaration.
        return nullptr; // the declaration says it
    }

    void IgnoreError(void*, xmlErrorPtr) { }
    void IgnoreGenericError(void*, const char*, ...) { }

    // Malformed input is an ordinary event here (the caller gets an empty document): libxml2's
    // encoding and output layers must not write their complaints to the standard error.
    class QuietErrors {
    public:
        // Saves the process-wide handlers so the destructor can put them back. Copying is deleted
        // so they are restored exactly once.
        QuietErrors()
            : generic_(xmlGenericError)
            , genericContext_(xmlGenericErrorContext)
            , structured_(xmlStructuredError)
            , structuredContext_(xmlStructuredErrorContext)
        {
            xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
            xmlSetStructuredErrorFunc(nullptr, IgnoreError);
        }
        ~QuietErrors()
        {
            xmlSetGenericErrorFunc(genericContext_, generic_);
            xmlSetStructuredErrorFunc(structuredContext_, structured_);
        }
        QuietErrors(const QuietErrors&) = delete;
        QuietErrors& operator=(const QuietErrors&) = delete;

    private:
        xmlGenericErrorFunc generic_;
        void* genericContext_;
        xmlStructuredErrorFunc structured_;
        void* structuredContext_;
    };

    xmlXPathObjectPtr Evaluate(xmlNodePtr node, const std::string& xpath)
    {
        // A node without a document, or an empty expression, gives null rather than an evaluation.
        if (!node || !node->doc || xpath.empty())
            return nullptr;
        QuietErrors quiet;
        xmlXPathContextPtr ctx = xmlXPathNewContext(node->doc);
        if (!ctx)
            return nullptr;
        // Relative paths are evaluated from `node`, not from the document root.
        ctx->node = node;
        ctx->error = IgnoreError;
        xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath), ctx);
        xmlXPathFreeContext(ctx);
        // The caller owns the result and frees it with xmlXPathFreeObject; it is null when
        // evaluation fails.
        return result;
    }

    std::string Save(xmlNodePtr node)
    {
        QuietErrors quiet;
        xmlBufferPtr buffer = xmlBufferCreate();
        if (!buffer)
            return {};
        std::string result;
        // libxml2 writes non-ASCII characters of attributes as character references unless the
        // document names an encoding; ours is UTF-8 for as long as the text is written.
        xmlDocPtr doc = node->doc;
        // The document's own encoding is put back afterward. xmlFreeDoc frees that field, so it
        // must not be left pointing at the literal.
        const xmlChar* encoding = doc ? doc->encoding : nullptr;
        if (doc)
            doc->encoding = BAD_CAST "UTF-8";
        if (xmlSaveCtxtPtr save
            = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML)) {
            // A document node is saved with xmlSaveDoc; any other node is saved as a subtree.
            if (node->type == XML_DOCUMENT_NODE)
                xmlSaveDoc(save, reinterpret_cast<xmlDocPtr>(node));
            else
                xmlSaveTree(save, node);
            xmlSaveClose(save);
            result.assign(
                reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        }
        if (doc)
            doc->encoding = encoding;
        xmlBufferFree(buffer);
        return result;
    }

} // namespace

// ---------------------------------------------------------------------------------------------
// XmlDocument

XmlDocument::XmlDocument()
    : doc_(xmlNewDoc(BAD_CAST "1.0"))
{
}

// After a move, doc_ is null and nothing is freed.
XmlDocument::~XmlDocument()
{
    if (doc_)
        xmlFreeDoc(doc_);
}

XmlDocument::XmlDocument(XmlDocument&& other) noexcept
    : doc_(other.doc_)
    , declaredEncoding_(std::move(other.declaredEncoding_))
{
    other.doc_ = nullptr;
}

// The document held so far is freed before the other one is taken; self-assignment changes
// nothing.
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept
{
    if (this != &other) {
        if (doc_)
            xmlFreeDoc(doc_);
        doc_ = other.doc_;
        declaredEncoding_ = std::move(other.declaredEncoding_);
        other.doc_ = nullptr;
    }
    return *this;
}

xmlNodePtr XmlDocument::DocumentElement() const
{
    return doc_ ? xmlDocGetRootElement(doc_) : nullptr;
}

// The declaration repeats the encoding the loaded text declared. Example: "GBK" gives `<?xml
// version="1.0" encoding="GBK"?>` followed by the body Save writes as UTF-8, with trailing
// newlines removed.
std::string XmlDocument::Xml() const
{
    if (IsEmpty())
        return {};
    std::string declaration = "<?xml version=\"1.0\"";
    if (!declaredEncoding_.empty())
        declaration += " encoding=\"" + declaredEncoding_ + "\"";
    declaration += "?>";
    std::string body = Save(Node());
    while (!body.empty() && body.back() == '\n')
        body.pop_back();
    return declaration + body;
}

// ---------------------------------------------------------------------------------------------
// Routines

XmlDocument NewXmlDocument() { return XmlDocument(); }

XmlDocument LoadXmlText(const std::string& text)
{
    XmlDocument result;
    // xmlReadMemory takes an int size, so texts longer than INT_MAX are never parsed.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return result;
    Prolog prolog = ExaminePrologue(text);
    // NONET keeps the parser off the network; the other two flags stop its messages.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const char* encoding;
    if (IsValidUtf8(text)) {
        // Program text: UTF-8 whatever the declaration claims.
        encoding = "UTF-8";
        // IGNORE_ENC makes libxml2 disregard a declaration that names another encoding.
        options |= XML_PARSE_IGNORE_ENC;
    } else {
        encoding = LegacyEncodingFor(prolog.encoding);
    }
    QuietErrors quiet;
    xmlDocPtr doc
        = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, encoding, options);
    if (!doc)
        return result;
    // The document made by the default constructor is freed before the parsed one replaces it.
    xmlFreeDoc(result.doc_);
    result.doc_ = doc;
    // Kept even when the parse ignored it, so Xml() declares what the input declared.
    result.declaredEncoding_ = prolog.encoding;
    return result;
}

// Trusts the declaration instead of checking the bytes. No encoding attribute means UTF-8; the GB
// names mean GBK. An encoding attribute with an unreadable value gives an empty name, which falls
// back to the system code page. Any other name is left to libxml2.
XmlDocument LoadXmlByDeclaration(const std::string& text)
{
    XmlDocument result;
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return result;
    const Prolog prolog = ExaminePrologue(text);
    const char* encoding = "UTF-8";
    if (prolog.hasEncoding)
        encoding = LegacyEncodingFor(prolog.encoding);
    // Without NOENT and DTDLOAD entity references stay references: nothing outside the text
    // is read.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    QuietErrors quiet;
    xmlDocPtr doc
        = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, encoding, options);
    if (!doc)
        return result;
    xmlFreeDoc(result.doc_);
    result.doc_ = doc;
    result.declaredEncoding_ = prolog.encoding;
    return result;
}

// Example: "<r/>" becomes kXmlDeclaration, kXmlDocType, then "<r/>". `<?xml version="1.0"?><r/>`
// gets encoding="GB2312" inserted before "?>" and the document type after it. An existing encoding
// or document type is kept as it is.
std::string EnsureXmlHeader(const std::string& input)
{
    Prolog p = ExaminePrologue(input);
    // A byte-order mark or blanks in front of a declaration would make it invalid; program
    // text is UTF-8 anyway. The result is put together in one go: the text can be long.
    const std::string_view text = std::string_view(input).substr(
        p.hasDeclaration ? p.start : (input.starts_with("\xEF\xBB\xBF") ? 3 : 0));
    const std::string_view declaration(kXmlDeclaration), docType(kXmlDocType),
        encoding(" encoding=\"GB2312\"");
    std::string out;
    if (!p.hasDeclaration) {
        out.reserve(declaration.size() + docType.size() + text.size());
        out.append(declaration);
        if (!p.hasDocType)
            out.append(docType);
        out.append(text);
        return out;
    }
    if (p.declarationEnd == std::string::npos)
        return std::string(text); // an unfinished declaration: nothing sensible to add
    // declarationEnd counts from the start of `input`, while `text` begins at p.start.
    const size_t end = p.declarationEnd - p.start; // the declaration's "?>"
    out.reserve(text.size() + encoding.size() + docType.size());
    out.append(text.substr(0, end));
    if (!p.hasEncoding)
        out.append(encoding);
    out.append(text.substr(end, 2));
    if (!p.hasDocType)
        out.append(docType);
    out.append(text.substr(end + 2));
    return out;
}

XmlDocument LoadXmlTextWithHeader(const std::string& text)
{
    return LoadXmlText(EnsureXmlHeader(text));
}

// `name` is an XPath relative to `node`, and the first element it selects wins; matched attributes
// or text nodes are passed over.
xmlNodePtr FindOrAddChild(xmlNodePtr node, const std::string& name, bool create)
{
    if (!node || !node->doc || name.empty())
        return nullptr;
    if (xmlXPathObjectPtr found = Evaluate(node, name)) {
        xmlNodePtr first = nullptr;
        if (found->type == XPATH_NODESET && found->nodesetval)
            for (int i = 0; i < found->nodesetval->nodeNr && !first; ++i)
                if (found->nodesetval->nodeTab[i]->type == XML_ELEMENT_NODE)
                    first = found->nodesetval->nodeTab[i];
        xmlXPathFreeObject(found);
        if (first)
            return first;
    }
    // Only a valid XML name is created, so a path such as "a/b" can be found but never added.
    if (!create || xmlValidateName(X(name), 0) != 0)
        return nullptr;
    if (node->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(node->doc))
        return nullptr; // a document has one root element
    if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE)
        return nullptr;
    xmlNodePtr child = xmlNewDocNode(node->doc, nullptr, X(name), nullptr);
    if (!child)
        return nullptr;
    // A child the tree did not accept is freed here, because nothing else owns it.
    if (!xmlAddChild(node, child)) {
        xmlFreeNode(child);
        return nullptr;
    }
    return child;
}

std::string GetAttr(xmlNodePtr element, const std::string& name)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return {};
    // Empty both for a missing attribute and for an empty value.
    return TakeXml(xmlGetProp(element, X(name)));
}

void SetAttr(xmlNodePtr element, const std::string& name, const std::string& value)
{
    // An invalid attribute name is ignored without notice; xmlSetProp replaces an existing value.
    if (!element || element->type != XML_ELEMENT_NODE || xmlValidateName(X(name), 0) != 0)
        return;
    xmlSetProp(element, X(name), X(value));
}

std::vector<xmlNodePtr> SelectNodes(xmlNodePtr node, const std::string& xpath)
{
    std::vector<xmlNodePtr> nodes;
    if (xmlXPathObjectPtr found = Evaluate(node, xpath)) {
        // A non-node-set result, such as a number or a string, gives an empty list. The node
        // pointers stay valid only as long as their document.
        if (found->type == XPATH_NODESET && found->nodesetval)
            nodes.assign(
                found->nodesetval->nodeTab, found->nodesetval->nodeTab + found->nodesetval->nodeNr);
        xmlXPathFreeObject(found);
    }
    return nodes;
}

xmlNodePtr SelectSingleNode(xmlNodePtr node, const std::string& xpath)
{
    auto nodes = SelectNodes(node, xpath);
    return nodes.empty() ? nullptr : nodes.front();
}

// No XML declaration is written.
std::string NodeXml(xmlNodePtr node) { return node ? Save(node) : std::string(); }

std::string NodeText(xmlNodePtr node)
{
    // The node's text content, freed through TakeXml.
    return node ? TakeXml(xmlNodeGetContent(node)) : std::string();
}

} // namespace zrv

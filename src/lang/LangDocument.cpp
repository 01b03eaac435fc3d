/*
 * Wraps a libxml2 document for the language files. LoadFile and LoadText each parse with a fresh
 * parser context and turn any failure into a message; the document is freed with its wrapper.
 * Lookups by tag use a map from each tag to its first element, built on the first lookup by a walk
 * in document order that does not recurse. FindAttribute continues past that first element, in the
 * same order, when it lacks the attribute.
 */
#include "lang/LangDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>

namespace zrv {

namespace {

    // No network, no substitution of entities, no external subsets, no XInclude, quiet.
    constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

    // Owns the parser context of one load and frees it on every return path. Reason reads the last
    // error the context recorded, or the fallback when there is none.
    struct ParserContext {
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        ~ParserContext()
        {
            if (ctxt)
                xmlFreeParserCtxt(ctxt);
        }
        std::string Reason(const char* fallback) const
        {
            const xmlError* e = ctxt ? xmlCtxtGetLastError(ctxt) : nullptr;
            std::string reason = e && e->message ? e->message : fallback;
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
                reason.pop_back();
            if (e && e->line > 0)
                reason += " (line " + std::to_string(e->line) + ")";
            return reason;
        }
    };

    // The node after `n` in document order, walked without recursion so that a deeply nested
    // document cannot exhaust the stack; nullptr after the last.
    xmlNodePtr NextInDocument(xmlDocPtr doc, xmlNodePtr n)
    {
        // Only element nodes are descended into; the children of any other node are passed over.
        if (n->type == XML_ELEMENT_NODE && n->children)
            return n->children;
        // Climbs until an ancestor has a next sibling. From b in <a><b/></a><c/>, the walk goes
        // back to a and returns c. Reaching the document node ends the walk.
        while (n && !n->next) {
            n = n->parent;
            if (n == reinterpret_cast<xmlNodePtr>(doc))
                return nullptr;
        }
        return n ? n->next : nullptr;
    }

} // namespace

TLangDocument::TLangDocument(xmlDocPtr doc)
    : doc_(doc)
{
}

TLangDocument::~TLangDocument()
{
    if (doc_)
        xmlFreeDoc(doc_);
}

std::unique_ptr<TLangDocument> TLangDocument::LoadFile(
    const std::string& fileName, std::string& error)
{
    ParserContext p;
    if (!p.ctxt) {
        error = "out of memory";
        return nullptr;
    }
    // No encoding is given, so the parser takes it from the file itself.
    xmlDocPtr doc = xmlCtxtReadFile(p.ctxt, fileName.c_str(), nullptr, kParseOptions);
    if (!doc) {
        error = p.Reason("cannot read the file");
        return nullptr;
    }
    return std::unique_ptr<TLangDocument>(new TLangDocument(doc));
}

std::unique_ptr<TLangDocument> TLangDocument::LoadText(std::string_view text, std::string& error)
{
    // xmlCtxtReadMemory takes the length as an int, so longer text is refused rather than cut
    // short.
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        error = "text too long";
        return nullptr;
    }
    ParserContext p;
    if (!p.ctxt) {
        error = "out of memory";
        return nullptr;
    }
    xmlDocPtr doc = xmlCtxtReadMemory(
        p.ctxt, text.data(), static_cast<int>(text.size()), "lines.xml", nullptr, kParseOptions);
    if (!doc) {
        error = p.Reason("the text is not XML");
        return nullptr;
    }
    return std::unique_ptr<TLangDocument>(new TLangDocument(doc));
}

xmlNodePtr TLangDocument::DocumentElement() const { return xmlDocGetRootElement(doc_); }

void TLangDocument::Index() const
{
    if (indexed_)
        return;
    // The flag is set before the walk, so the map is built at most once.
    indexed_ = true;
    for (xmlNodePtr n = doc_->children; n; n = NextInDocument(doc_, n))
        if (n->type == XML_ELEMENT_NODE && n->name)
            first_.try_emplace(reinterpret_cast<const char*>(n->name), n);
}

xmlNodePtr TLangDocument::FindElement(std::string_view tag) const
{
    // An empty tag returns at once, without building the index.
    if (tag.empty())
        return nullptr;
    Index();
    auto it = first_.find(std::string(tag));
    return it == first_.end() ? nullptr : it->second;
}

xmlAttrPtr TLangDocument::FindAttribute(std::string_view tag, std::string_view name) const
{
    xmlNodePtr first = FindElement(tag);
    if (!first)
        return nullptr;
    const std::string attrName(name);
    const auto attrOf = [&attrName](xmlNodePtr e) -> xmlAttrPtr {
        for (xmlAttrPtr a = e->properties; a; a = a->next)
            if (a->name && !a->ns && attrName == reinterpret_cast<const char*>(a->name))
                return a;
        return nullptr;
    };
    if (xmlAttrPtr a = attrOf(first))
        return a;
    // Later elements of the same tag, in document order.
    for (xmlNodePtr n = NextInDocument(doc_, first); n; n = NextInDocument(doc_, n))
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, first->name))
            if (xmlAttrPtr a = attrOf(n))
                return a;
    return nullptr;
}

} // namespace zrv

#pragma once
// TLangDocument: a language file loaded as an XML document. Elements are found by their tag
// name (the first element of a tag anywhere in the document, in document order), never by a
// query text built from a name, so a component name or a message key can hold any character.
//
// Loading never reaches outside the file: no network, no external entities or document types
// are fetched, no XInclude. A file that does not parse gives no document and the parser's
// reason.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zrv {

class TLangDocument {
public:
    // Nullptr on failure, with the reason in `error`.
    static std::unique_ptr<TLangDocument> LoadFile(const std::string& fileName, std::string& error);
    static std::unique_ptr<TLangDocument> LoadText(std::string_view text, std::string& error);
    ~TLangDocument();
    TLangDocument(const TLangDocument&) = delete;
    TLangDocument& operator=(const TLangDocument&) = delete;

    // The document element; nullptr for a document without one.
    xmlNodePtr DocumentElement() const;
    // The first element with this tag anywhere in the document (the document element included);
    // nullptr when there is none. Tags compare with case, as XML names do.
    xmlNodePtr FindElement(std::string_view tag) const;
    // The attribute `name` of the first element with tag `tag` that has one (what
    // "//tag/@name" selects first); nullptr when there is none.
    xmlAttrPtr FindAttribute(std::string_view tag, std::string_view name) const;

private:
    explicit TLangDocument(xmlDocPtr doc);
    void Index() const;

    xmlDocPtr doc_;
    // Tag -> first element, built on the first lookup.
    mutable std::unordered_map<std::string, xmlNodePtr> first_;
    mutable bool indexed_ = false;
};

} // namespace zrv

// What the XML feed readers share: the parsed document, namespace resolution for prefixed
// elements, and reading an element's text.
//
// The document is parsed by pugixml from UTF-8 text, without DTD processing: no entity of a DTD
// and no external resource is ever expanded or fetched. A document cut short (a truncated
// download) still yields the tree read up to the cut; readers ask `cut_short` of each entry
// element so an entry that was still open at the cut is left out.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

// The namespaces the readers understand. Other namespaces read as `other`.
enum class XmlNs { none, atom, atom03, rss10, rss090, rdf, content, dc, dcterms, media, itunes, xhtml, other };

struct XmlName {
  XmlNs ns = XmlNs::none;
  std::string_view local;
};

class XmlFeedDocument {
 public:
  // Parses `text` (UTF-8; kept by reference and must outlive this object).
  explicit XmlFeedDocument(std::string_view text);

  pugi::xml_node root() const { return doc_.document_element(); }
  bool complete() const { return static_cast<bool>(result_); }
  std::string error() const;
  // How far the parser read: the error's offset, or the whole text when complete.
  size_t parsed_length() const;

  // True when the document is incomplete and `element`'s end tag was never reached.
  bool cut_short(pugi::xml_node element) const;

 private:
  std::string_view text_;
  pugi::xml_document doc_;
  pugi::xml_parse_result result_;
};

// The namespace and local name of an element, resolving its prefix through the xmlns
// declarations of it and its ancestors. An undeclared prefix that is the usual one of a known
// namespace ("media", "content", "dc", "atom", "itunes", "rdf") reads as that namespace.
XmlName xml_name(pugi::xml_node element);

// True when `element` is `local` in namespace `ns`.
bool is(pugi::xml_node element, XmlNs ns, std::string_view local);

// The text of an element: its character data (text and CDATA sections joined) when it holds no
// elements, otherwise its content as markup, so HTML written unescaped inside a description
// survives for the text cleaner. An XHTML wrapper <div> is unwrapped.
std::string element_text(pugi::xml_node element);

// The value of an attribute; absent when the attribute is not there.
std::optional<std::string> attribute(pugi::xml_node element, const char* name);

}  // namespace zelvra

/*
 * Wraps pugixml parsing for the feed readers and resolves element names to known namespaces.
 * XmlFeedDocument parses once in its constructor and keeps the result, so complete, error,
 * parsed_length and cut_short all answer from that stored result and the original text, which must
 * stay alive. xml_name maps a prefix to a namespace by walking xmlns declarations up the tree and
 * matching the URI against a fixed table, falling back to the prefix's usual name; is and the
 * readers build on it. element_text returns either joined character data or the element's content
 * re-serialised as markup.
 */
#include "fetcher/feed_xml.h"

#include <cstring>

namespace zelvra {
namespace {

struct KnownNamespace {
  std::string_view uri;
  std::string_view usual_prefix;
  XmlNs ns;
};

// Several URIs can map to the same XmlNs, as media does; an empty usual_prefix means the entry
// matches by URI only.
constexpr KnownNamespace kNamespaces[] = {
    {"http://www.w3.org/2005/Atom", "atom", XmlNs::atom},
    {"http://purl.org/atom/ns#", "", XmlNs::atom03},
    {"http://purl.org/rss/1.0/", "", XmlNs::rss10},
    {"http://my.netscape.com/rdf/simple/0.9/", "", XmlNs::rss090},
    {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf", XmlNs::rdf},
    {"http://purl.org/rss/1.0/modules/content/", "content", XmlNs::content},
    {"http://purl.org/dc/elements/1.1/", "dc", XmlNs::dc},
    {"http://purl.org/dc/terms/", "dcterms", XmlNs::dcterms},
    {"http://search.yahoo.com/mrss/", "media", XmlNs::media},
    {"http://search.yahoo.com/mrss", "", XmlNs::media},
    {"http://video.search.yahoo.com/mrss", "", XmlNs::media},
    {"http://www.itunes.com/dtds/podcast-1.0.dtd", "itunes", XmlNs::itunes},
    {"http://www.w3.org/1999/xhtml", "", XmlNs::xhtml},
};

XmlNs namespace_of_uri(std::string_view uri) {
  for (const auto& k : kNamespaces) {
    if (k.uri == uri) return k.ns;
  }
  return XmlNs::other;
}

XmlNs namespace_of_usual_prefix(std::string_view prefix) {
  for (const auto& k : kNamespaces) {
    // Empty table prefixes are skipped, so an entry without a usual prefix never matches here.
    if (!k.usual_prefix.empty() && k.usual_prefix == prefix) return k.ns;
  }
  return XmlNs::other;
}

// The namespace bound to `prefix` (empty for the default namespace) at `element`.
std::optional<std::string_view> lookup_namespace(pugi::xml_node element, std::string_view prefix) {
  // The nearest declaration wins, matching XML scoping; the walk stops at the first non-element
  // parent, the document node.
  for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char* name = a.name();
      if (std::strncmp(name, "xmlns", 5) != 0) continue;
      // "xmlns" alone binds the default namespace; "xmlns:p" binds p, compared against the text
      // after the colon.
      if (prefix.empty() ? name[5] == '\0' : (name[5] == ':' && prefix == name + 6)) {
        return std::string_view(a.value());
      }
    }
  }
  return std::nullopt;
}

struct StringWriter : pugi::xml_writer {
  std::string& out;
  explicit StringWriter(std::string& o) : out(o) {}
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

XmlFeedDocument::XmlFeedDocument(std::string_view text) : text_(text) {
  // The default flags minus nothing dangerous: pugixml never expands DTD entities or loads
  // external resources; DOCTYPE is skipped (parse_doctype is off).
  const unsigned flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute;
  // On failure, result_ records where parsing stopped; the readers still walk the tree built up to
  // that point.
  result_ = doc_.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
}

std::string XmlFeedDocument::error() const {
  return std::string(result_.description()) + " at offset " + std::to_string(result_.offset);
}

size_t XmlFeedDocument::parsed_length() const {
  // For a 1000-byte text that fails at offset 640 this gives 640; parse_xml_feed compares these
  // lengths to choose between the original and the repaired text.
  return complete() ? text_.size() : static_cast<size_t>(result_.offset);
}

bool XmlFeedDocument::cut_short(pugi::xml_node element) const {
  if (complete()) return false;
  // offset_debug gives the element's start in the text, or a negative value; an element without a
  // usable offset counts as cut short.
  const ptrdiff_t at = element.offset_debug();
  if (at < 0 || static_cast<size_t>(at) >= text_.size()) return true;
  const std::string close = std::string("</") + element.name();
  // Searches from the element's start for "</name" followed by '>' or whitespace, so "</item"
  // inside "</items>" does not count. Any later end tag with that name counts as reached,
  // including one belonging to a nested element of the same name.
  size_t p = text_.find(close, static_cast<size_t>(at));
  while (p != std::string_view::npos) {
    const size_t after = p + close.size();
    if (after < text_.size() && (text_[after] == '>' || text_[after] == ' ' || text_[after] == '\t' ||
                                 text_[after] == '\r' || text_[after] == '\n')) {
      return false;
    }
    p = text_.find(close, after);
  }
  return true;
}

XmlName xml_name(pugi::xml_node element) {
  const std::string_view name = element.name();
  const size_t colon = name.find(':');
  XmlName out;
  if (colon == std::string_view::npos) {
    out.local = name;
    const auto uri = lookup_namespace(element, {});
    // An unprefixed element with no default namespace, or under xmlns="", is in no namespace.
    out.ns = (uri && !uri->empty()) ? namespace_of_uri(*uri) : XmlNs::none;
    return out;
  }
  const std::string_view prefix = name.substr(0, colon);
  out.local = name.substr(colon + 1);
  const auto uri = lookup_namespace(element, prefix);
  // A declared prefix resolves by URI only, so a declared but unknown URI reads as other; only an
  // undeclared prefix falls back to the usual-prefix table.
  out.ns = uri ? namespace_of_uri(*uri) : namespace_of_usual_prefix(prefix);
  return out;
}

bool is(pugi::xml_node element, XmlNs ns, std::string_view local) {
  // Compare the local name first: it is cheap and rules out most elements.
  const std::string_view name = element.name();
  // ends_with accepts both "title" and "atom:title" cheaply; full resolution then rejects names
  // such as "subtitle".
  if (!name.ends_with(local)) return false;
  const XmlName n = xml_name(element);
  return n.local == local && n.ns == ns;
}

std::string element_text(pugi::xml_node element) {
  std::string out;
  pugi::xml_node first_element;
  int elements = 0;
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      if (!first_element) first_element = c;
      ++elements;
    }
  }
  // With no element children, text and CDATA are concatenated as they are; comments and processing
  // instructions are dropped.
  if (elements == 0) {
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    }
    return out;
  }
  pugi::xml_node container = element;
  // Unwrapped only when the div is the sole element child and in the XHTML namespace; text beside
  // the div is then not printed.
  if (elements == 1 && std::string_view(first_element.name()) == "div" &&
      xml_name(first_element).ns == XmlNs::xhtml) {
    container = first_element;
  }
  StringWriter writer(out);
  for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
    // format_raw prints each child without indentation or added line breaks.
    c.print(writer, "", pugi::format_raw | pugi::format_no_declaration);
  }
  return out;
}

// An attribute that is present but empty yields an empty string, not absent.
std::optional<std::string> attribute(pugi::xml_node element, const char* name) {
  const pugi::xml_attribute a = element.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

}  // namespace zelvra

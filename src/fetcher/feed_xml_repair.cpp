/*
 * Two text repairs that run before XML parsing; each returns either the input view unchanged or a
 * view of the caller's storage holding the rewritten text. replace_html_entities turns HTML named
 * references that XML does not define into UTF-8 characters; close_void_html_tags rewrites
 * unclosed void tags such as <br> into self-closing form. Both scan front to back with a
 * RawRegions cursor so CDATA sections and comments stay untouched, and both start copying into
 * storage only at the first change.
 */
#include "fetcher/feed_xml_repair.h"

#include <algorithm>

#include "fetcher/feed_entity_table.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

constexpr size_t kLongestName = 8;  // "thetasym"

// The binary search relies on kHtmlEntities being sorted in byte order; an unknown name gives null
// and stays as written.
const HtmlEntity* find_entity(std::string_view name) {
  const HtmlEntity* end = kHtmlEntities + kHtmlEntityCount;
  const HtmlEntity* it = std::lower_bound(kHtmlEntities, end, name,
                                          [](const HtmlEntity& e, std::string_view n) { return e.name < n; });
  return (it != end && it->name == name) ? it : nullptr;
}

// HTML void elements, less "source", which RSS 2.0 uses as an element with content.
constexpr std::string_view kVoidElements[] = {"br", "hr", "img", "wbr", "area", "col",
                                              "embed", "param", "track", "input"};

// A name longer than six letters cannot be in the list; lowering into the fixed buffer makes "BR"
// and "Img" match.
bool is_void_element(std::string_view name) {
  if (name.size() > 6) return false;
  char lower[6];
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view l(lower, name.size());
  return std::find(std::begin(kVoidElements), std::end(kVoidElements), l) != std::end(kVoidElements);
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Where the XML text is not markup-free character data that the parser decodes: CDATA sections and
// comments. Found lazily, front to back.
class RawRegions {
 public:
  // Locates the first raw region up front so skip can compare positions against it.
  explicit RawRegions(std::string_view xml) : xml_(xml) { advance(0); }

  // If `pos` lies inside a raw region, the position just after that region; otherwise `pos`.
  // Positions must be asked in increasing order.
  size_t skip(size_t pos) {
    // Regions ending before pos are passed over; with a comment at [10,20) and pos 30, advance
    // moves on to the next region.
    while (start_ < pos) {
      if (end_ > pos) return end_;
      advance(end_);
    }
    return pos;
  }

 private:
  void advance(size_t from) {
    size_t at = from;
    while (true) {
      at = xml_.find("<!", at);
      if (at == std::string_view::npos) {
        // Both ends set to npos mean no raw region remains, so skip returns every later position
        // unchanged.
        start_ = end_ = std::string_view::npos;
        return;
      }
      const std::string_view rest = xml_.substr(at);
      std::string_view close;
      if (rest.starts_with("<![CDATA[")) close = "]]>";
      else if (rest.starts_with("<!--")) close = "-->";
      if (!close.empty()) {
        // Searching from four bytes past the opening keeps the closing mark from overlapping it,
        // so "<!-->" does not close itself.
        const size_t c = xml_.find(close, at + 4);
        start_ = at;
        // An unterminated section gives end_ npos, making everything after its start raw.
        end_ = (c == std::string_view::npos) ? std::string_view::npos : c + close.size();
        return;
      }
      // Other "<!" constructs, such as DOCTYPE, are not raw regions; the search moves past them.
      at += 2;
    }
  }

  std::string_view xml_;
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace

std::string_view replace_html_entities(std::string_view xml, std::string& storage) {
  RawRegions raw(xml);
  bool replaced = false;
  size_t copied = 0;  // xml[0, copied) is already in storage
  size_t pos = 0;
  while (true) {
    const size_t amp = xml.find('&', pos);
    if (amp == std::string_view::npos) break;
    const size_t after_raw = raw.skip(amp);
    if (after_raw == std::string_view::npos) break;  // unterminated section runs to the end
    if (after_raw != amp) {
      pos = after_raw;
      continue;
    }
    size_t end = amp + 1;
    while (end < xml.size() && end - amp <= kLongestName && is_name_char(xml[end])) ++end;
    pos = amp + 1;
    // Only "&name;" with a non-empty alphanumeric name qualifies; "&#38;" and a bare "&" stay for
    // the XML parser.
    if (end >= xml.size() || xml[end] != ';' || end == amp + 1) continue;
    const HtmlEntity* entity = find_entity(xml.substr(amp + 1, end - amp - 1));
    if (entity == nullptr) continue;
    if (!replaced) {
      storage.clear();
      storage.reserve(xml.size());
      replaced = true;
    }
    // Copies the untouched stretch since the last replacement, then the character: "x&name;y"
    // becomes "x", the character, and later "y".
    storage.append(xml.substr(copied, amp - copied));
    append_utf8(storage, entity->code_point);
    copied = end + 1;
    pos = end + 1;
  }
  // Without any replacement the input view is returned and storage is left as it was.
  if (!replaced) return xml;
  storage.append(xml.substr(copied));
  return storage;
}

std::string_view close_void_html_tags(std::string_view xml, std::string& storage) {
  RawRegions raw(xml);
  bool changed = false;
  size_t copied = 0;
  size_t pos = 0;
  while (true) {
    const size_t lt = xml.find('<', pos);
    if (lt == std::string_view::npos) break;
    const size_t after_raw = raw.skip(lt);
    if (after_raw == std::string_view::npos) break;
    if (after_raw != lt) {
      pos = after_raw;
      continue;
    }
    pos = lt + 1;
    size_t end = pos;
    while (end < xml.size() && is_letter(xml[end])) ++end;
    // Only letters form the name, so end tags like "</br>" give an empty name and are skipped.
    if (end == pos || end >= xml.size() || !is_void_element(xml.substr(pos, end - pos))) continue;
    const char next = xml[end];
    // The name must end at '>', '/' or whitespace, so "<br1>" or "<img-x>" is not treated as a
    // void tag.
    if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\r' && next != '\n') continue;
    // The end of the tag, stepping over quoted attribute values.
    size_t gt = end;
    char quote = 0;
    for (; gt < xml.size(); ++gt) {
      const char c = xml[gt];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>' || c == '<') {
        break;
      }
    }
    if (gt >= xml.size() || xml[gt] != '>') continue;
    pos = gt + 1;
    // A tag already ending in "/>" needs no change.
    if (xml[gt - 1] == '/') continue;
    if (!changed) {
      storage.clear();
      storage.reserve(xml.size() + 64);
      changed = true;
    }
    storage.append(xml.substr(copied, gt - copied));
    // Everything up to the '>' is kept and "/>" replaces it, so "<img src=x>" becomes "<img
    // src=x/>".
    storage.append("/>");
    copied = gt + 1;
  }
  if (!changed) return xml;
  storage.append(xml.substr(copied));
  return storage;
}

}  // namespace zelvra

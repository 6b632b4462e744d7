// Web addresses, parsed and serialised after the WHATWG URL Standard: the same answers a browser
// gives for absolute addresses and for links resolved against the address of the page (or feed)
// they were found in.
//
//   auto page = Url::parse("https://Diario.CL:443/portada/");      // href "https://diario.cl/portada/"
//   auto feed = Url::parse("../rss.xml", *page);                    // "https://diario.cl/rss.xml"
//   auto bad  = Url::parse("https://exa mple.cl/");                 // nothing
//
// Covered: special schemes (http, https, ws, wss, ftp, file) with their default ports, userinfo,
// hosts through IDNA (UTS 46), IPv4 in every historic form and IPv6, opaque hosts and paths of other
// schemes, the percent-encode sets of each part, "." and ".." segments, backslashes as slashes in
// special addresses, and resolution against a base. Input that is not valid UTF-8 is repaired
// (U+FFFD) first. Validation errors that the standard does not treat as failures are not reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvra {

class Url {
 public:
  // Parses `input`, resolving it against `base` when one is given. Nothing on failure.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
  static std::optional<Url> parse(std::string_view input, const Url& base) { return parse(input, &base); }
  // Parses `base` first; nothing when either fails.
  static std::optional<Url> parse(std::string_view input, std::string_view base);

  // The serialisation: "https://diario.cl/a/b?x=1#top".
  const std::string& href() const { return href_; }

  const std::string& scheme() const { return scheme_; }      // "https", without ":"
  const std::string& username() const { return username_; }  // percent-encoded
  const std::string& password() const { return password_; }  // percent-encoded
  // The serialised host: "diario.cl", "xn--and-6ma2c.cl", "192.168.0.1", "[::1]"; empty for
  // "file:///x"; nothing for addresses without one ("mailto:a@b.cl").
  const std::optional<std::string>& host() const { return host_; }
  // The port written in the address, unless it is the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  // port(), else the scheme's default port; nothing for schemes without one.
  std::optional<std::uint16_t> port_or_default() const;
  // The serialised path: "/a/b" for hierarchical paths, the text itself for opaque ones.
  std::string path() const;
  const std::optional<std::string>& query() const { return query_; }        // without "?"
  const std::optional<std::string>& fragment() const { return fragment_; }  // without "#"

  bool is_special() const;
  bool has_opaque_path() const { return opaque_path_; }
  // scheme "://" host [":" port] for http(s) and the other special schemes but file; else "null".
  std::string origin() const;

  bool operator==(const Url& other) const { return href_ == other.href_; }

 private:
  friend class UrlParser;
  void serialize();

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  std::vector<std::string> path_;  // segments; a single element holds an opaque path
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::string href_;
};

// The default port of a special scheme (80, 443, 21...); nothing for file and other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

// application/x-www-form-urlencoded, as in query strings and form bodies.
using FormPairs = std::vector<std::pair<std::string, std::string>>;
// Splits on "&", skips empty pieces, splits each at its first "=", turns "+" into a space and
// decodes percent-escapes; the results are UTF-8 (invalid sequences replaced).
FormPairs form_decode(std::string_view input);
// The inverse: every byte but ASCII letters, digits and "*-._" is escaped; a space becomes "+".
std::string form_encode(const FormPairs& pairs);
std::string form_encode_component(std::string_view text);

}  // namespace zelvra

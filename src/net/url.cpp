/*
 * Parses an address into a Url by running a byte-level state machine over the input, which is
 * first trimmed and stripped of tabs and newlines, and resolves it against an optional base Url.
 * Each step handles one byte, or the end of input, in the current state. A state that hands over
 * decrements p_ so that the next state sees the same byte again, since run advances after every
 * step. Path, query and fragment bytes are percent-encoded as they are read, a port equal to the
 * scheme's default is dropped, and the result's text is built once at the end.
 */
#include "net/url.h"

#include <array>

#include "net/percent_encoding.h"
#include "net/url_host.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> port;
};

// File is special but has no default port, so default_port gives none for it, as it does for any
// unknown scheme.
constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// The value that at() returns past either end of the input, so states can test for the end like
// any byte.
constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// "C:" or "C|"; the normalised form allows only ":".
bool is_windows_drive_letter(std::string_view s, bool normalized = false) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
std::string preprocess(std::string_view input) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (input[i] != '\t' && input[i] != '\n' && input[i] != '\r') out += input[i];
  }
  return repair_utf8(out);
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes) {
    if (s.name == scheme) return s.port;
  }
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes) {
    if (s.name == scheme) return true;
  }
  return false;
}

// The basic URL parser's state machine, without the state overrides of the URL setters (this
// program never edits a parsed address in place).
class UrlParser {
 public:
  UrlParser(std::string input, const Url* base) : in_(std::move(input)), base_(base) {}

  // Steps once per byte and once more at the end with kEof. Because a state can set p_ back, the
  // end can be handled by several states in turn. Any failing step fails the whole parse.
  std::optional<Url> run() {
    for (;;) {
      if (!step()) return std::nullopt;
      if (p_ >= static_cast<std::ptrdiff_t>(in_.size())) break;
      ++p_;
    }
    url_.serialize();
    return std::move(url_);
  }

 private:
  enum class State {
    kSchemeStart, kScheme, kNoScheme, kSpecialRelativeOrAuthority, kPathOrAuthority, kRelative,
    kRelativeSlash, kSpecialAuthoritySlashes, kSpecialAuthorityIgnoreSlashes, kAuthority, kHost,
    kPort, kFile, kFileSlash, kFileHost, kPathStart, kPath, kOpaquePath, kQuery, kFragment,
  };

  // Bytes come back as 0 to 255, so the character tests never see negative chars. Any index
  // outside the input, including -1, gives kEof.
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < static_cast<std::ptrdiff_t>(in_.size()) ? static_cast<unsigned char>(in_[i]) : kEof;
  }
  std::string_view remaining_from(std::ptrdiff_t i) const {
    return i < static_cast<std::ptrdiff_t>(in_.size()) ? std::string_view(in_).substr(static_cast<std::size_t>(i))
                                                        : std::string_view();
  }
  // The text after the current code point.
  std::string_view remaining() const { return remaining_from(p_ + 1); }
  bool special() const { return is_special_scheme(url_.scheme_); }

  void shorten_path() {
    auto& path = url_.path_;
    if (url_.scheme_ == "file" && path.size() == 1 && is_windows_drive_letter(path[0], true)) return;
    if (!path.empty()) path.pop_back();
  }

  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  // "?" starts the query and "#" the fragment; true when `c` was one of them.
  bool begin_query_or_fragment(int c) {
    if (c == '?') {
      url_.query_ = "";
      state_ = State::kQuery;
      return true;
    }
    if (c == '#') {
      url_.fragment_ = "";
      state_ = State::kFragment;
      return true;
    }
    return false;
  }

  // Runs the current state once on the code point at p_. False means failure.
  bool step() {
    const int c = at(p_);
    switch (state_) {
      case State::kSchemeStart:
        if (is_alpha(c)) {
          // Scheme bytes are lowered as they are read, so "HTTP:" matches "http".
          buffer_ += lower(c);
          state_ = State::kScheme;
        } else {
          state_ = State::kNoScheme;
          --p_;
        }
        return true;

      case State::kScheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer_ += lower(c);
        } else if (c == ':') {
          url_.scheme_ = std::move(buffer_);
          buffer_.clear();
          // A special scheme equal to the base's scheme may still be relative, which lets
          // "http:foo" resolve against an http base.
          if (url_.scheme_ == "file") {
            state_ = State::kFile;
          } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
            state_ = State::kSpecialRelativeOrAuthority;
          } else if (special()) {
            state_ = State::kSpecialAuthoritySlashes;
          } else if (remaining().starts_with("/")) {
            state_ = State::kPathOrAuthority;
            ++p_;
          } else {
            url_.opaque_path_ = true;
            url_.path_.assign(1, std::string());
            state_ = State::kOpaquePath;
          }
        } else {
          // Not a scheme after all: start over without one.
          buffer_.clear();
          state_ = State::kNoScheme;
          // Setting -1 makes run's increment restart at the first byte. For example, "a/b" reaches
          // "/" here and is reparsed as relative.
          p_ = -1;
        }
        return true;

      case State::kNoScheme:
        // Without a base nothing relative can be resolved. An opaque-path base accepts only a
        // fragment, which keeps the base's scheme, path and query.
        if (!base_ || (base_->opaque_path_ && c != '#')) return false;
        if (base_->opaque_path_ && c == '#') {
          url_.scheme_ = base_->scheme_;
          url_.path_ = base_->path_;
          url_.opaque_path_ = true;
          url_.query_ = base_->query_;
          url_.fragment_ = "";
          state_ = State::kFragment;
        } else {
          state_ = base_->scheme_ != "file" ? State::kRelative : State::kFile;
          --p_;
        }
        return true;

      case State::kSpecialRelativeOrAuthority:
        // Two slashes start a new authority, as in "//h" against an http base; anything else is
        // relative to the base.
        if (c == '/' && remaining().starts_with("/")) {
          state_ = State::kSpecialAuthorityIgnoreSlashes;
          ++p_;
        } else {
          state_ = State::kRelative;
          --p_;
        }
        return true;

      case State::kPathOrAuthority:
        if (c == '/') {
          state_ = State::kAuthority;
        } else {
          state_ = State::kPath;
          --p_;
        }
        return true;

      case State::kRelative:
        url_.scheme_ = base_->scheme_;
        if (c == '/' || (special() && c == '\\')) {
          state_ = State::kRelativeSlash;
        } else {
          copy_authority_from_base();
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (!begin_query_or_fragment(c) && c != kEof) {
            url_.query_.reset();
            shorten_path();
            state_ = State::kPath;
            --p_;
          }
        }
        return true;

      case State::kRelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state_ = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state_ = State::kAuthority;
        } else {
          copy_authority_from_base();
          state_ = State::kPath;
          --p_;
        }
        return true;

      case State::kSpecialAuthoritySlashes:
        // A special scheme reaches its authority after two, one or no slashes; the next state
        // skips any further slashes and backslashes.
        state_ = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining().starts_with("/")) {
          ++p_;
        } else {
          --p_;
        }
        return true;

      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state_ = State::kAuthority;
          --p_;
        }
        return true;

      case State::kAuthority:
        if (c == '@') {
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          for (char b : buffer_) {
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            percent_encode_append(password_token_seen_ ? url_.password_ : url_.username_, std::string_view(&b, 1),
                                  EncodeSet::kUserinfo);
          }
          buffer_.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          if (at_sign_seen_ && buffer_.empty()) return false;
          p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::kHost;
        } else {
          buffer_ += static_cast<char>(c);
        }
        return true;

      case State::kHost:
        // Brackets are tracked so that the colons of "[::1]" are not read as the port separator.
        if (c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return false;
          auto host = parse_url_host(buffer_, !special());
          if (!host) return false;
          url_.host_ = std::move(*host);
          buffer_.clear();
          state_ = State::kPort;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          --p_;
          if (special() && buffer_.empty()) return false;
          auto host = parse_url_host(buffer_, !special());
          if (!host) return false;
          url_.host_ = std::move(*host);
          buffer_.clear();
          state_ = State::kPathStart;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_ += static_cast<char>(c);
        }
        return true;

      case State::kPort:
        if (is_digit(c)) {
          buffer_ += static_cast<char>(c);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer_) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return false;
            }
            const auto def = default_port(url_.scheme_);
            if (def && *def == port) {
              url_.port_.reset();
            } else {
              url_.port_ = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
          }
          state_ = State::kPathStart;
          --p_;
        } else {
          return false;
        }
        return true;

      case State::kFile:
        url_.scheme_ = "file";
        url_.host_ = "";
        if (c == '/' || c == '\\') {
          state_ = State::kFileSlash;
        } else if (base_ && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          // Without slashes, a file base is inherited as in kRelative, except that input starting
          // with a drive letter drops the whole base path.
          if (!begin_query_or_fragment(c) && c != kEof) {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(remaining_from(p_))) {
              shorten_path();
            } else {
              url_.path_.clear();
            }
            state_ = State::kPath;
            --p_;
          }
        } else {
          state_ = State::kPath;
          --p_;
        }
        return true;

      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state_ = State::kFileHost;
        } else {
          if (base_ && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            if (!starts_with_windows_drive_letter(remaining_from(p_)) && !base_->path_.empty() &&
                is_windows_drive_letter(base_->path_[0], true)) {
              url_.path_.push_back(base_->path_[0]);
            }
          }
          state_ = State::kPath;
          --p_;
        }
        return true;

      case State::kFileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p_;
          if (is_windows_drive_letter(buffer_)) {
            state_ = State::kPath;  // the buffer becomes the first path segment
          } else if (buffer_.empty()) {
            url_.host_ = "";
            state_ = State::kPathStart;
          } else {
            auto host = parse_url_host(buffer_, false);
            if (!host) return false;
            if (*host == "localhost") host->clear();
            url_.host_ = std::move(*host);
            buffer_.clear();
            state_ = State::kPathStart;
          }
        } else {
          buffer_ += static_cast<char>(c);
        }
        return true;

      case State::kPathStart:
        if (special()) {
          state_ = State::kPath;
          if (c != '/' && c != '\\') --p_;
        } else if (!begin_query_or_fragment(c) && c != kEof) {
          state_ = State::kPath;
          if (c != '/') --p_;
        }
        return true;

      case State::kPath: {
        const bool slash = c == '/' || (special() && c == '\\');
        if (c == kEof || slash || c == '?' || c == '#') {
          if (is_double_dot(buffer_)) {
            shorten_path();
            if (!slash) url_.path_.emplace_back();
          } else if (is_single_dot(buffer_)) {
            if (!slash) url_.path_.emplace_back();
          } else {
            if (url_.scheme_ == "file" && url_.path_.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
            url_.path_.push_back(buffer_);
          }
          buffer_.clear();
          begin_query_or_fragment(c);
        } else {
          const char b = static_cast<char>(c);
          // Each byte is encoded on its own, so a multi-byte UTF-8 character becomes several
          // "%XX".
          percent_encode_append(buffer_, std::string_view(&b, 1), EncodeSet::kPath);
        }
        return true;
      }

      case State::kOpaquePath:
        // An opaque path uses only the C0 control set, so a space stays as it is.
        if (!begin_query_or_fragment(c) && c != kEof) {
          const char b = static_cast<char>(c);
          percent_encode_append(url_.path_[0], std::string_view(&b, 1), EncodeSet::kC0Control);
        }
        return true;

      case State::kQuery:
        if (c == '#') {
          url_.fragment_ = "";
          state_ = State::kFragment;
        } else if (c != kEof) {
          const char b = static_cast<char>(c);
          percent_encode_append(*url_.query_, std::string_view(&b, 1),
                                special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        }
        return true;

      case State::kFragment:
        if (c != kEof) {
          const char b = static_cast<char>(c);
          // A later "#" is not in the fragment set, so it stays literal fragment text.
          percent_encode_append(*url_.fragment_, std::string_view(&b, 1), EncodeSet::kFragment);
        }
        return true;
    }
    return false;
  }

  const std::string in_;
  const Url* base_;
  Url url_;
  State state_ = State::kSchemeStart;
  std::ptrdiff_t p_ = 0;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  return UrlParser(preprocess(input), base).run();
}

std::optional<Url> Url::parse(std::string_view input, std::string_view base) {
  // The base is parsed with no base of its own; if that fails, the whole call fails, even for
  // absolute input.
  const auto b = parse(base);
  if (!b) return std::nullopt;
  return parse(input, &*b);
}

void Url::serialize() {
  std::string out = scheme_ + ":";
  if (host_) {
    out += "//";
    // Credentials are written only when one of them is non-empty, and the ":" only when the
    // password is.
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out += "@";
    }
    out += *host_;
    if (port_) out += ":" + std::to_string(*port_);
  } else if (!opaque_path_ && path_.size() > 1 && path_[0].empty()) {
    out += "/.";  // keeps "web+demo:/.//not-a-host/" from reading as having a host
  }
  out += path();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  href_ = std::move(out);
}

std::string Url::path() const {
  // An opaque path is its single stored segment. Any other path gives each segment a leading "/",
  // so [""] gives "/" and no segments give "".
  if (opaque_path_) return path_.empty() ? std::string() : path_[0];
  std::string out;
  for (const auto& segment : path_) {
    out += '/';
    out += segment;
  }
  return out;
}

// Falls back to the scheme's default because the parser never stores a default port.
std::optional<std::uint16_t> Url::port_or_default() const {
  if (port_) return port_;
  return default_port(scheme_);
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

std::string Url::origin() const {
  if (!is_special() || scheme_ == "file" || !host_) return "null";
  std::string out = scheme_ + "://" + *host_;
  if (port_) out += ":" + std::to_string(*port_);
  return out;
}

}  // namespace zelvra

#include "ai/secret_masking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ai/ai_fixture.h"
#include "ai/call_ai.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zelvra {
namespace {

using test::LoopbackServer;
using ::testing::HasSubstr;
using ::testing::Not;

// A key with a slash, a plus and a double quote, characters that JSON and addresses escape, and a
// key with a backslash, spaces and characters beyond ASCII and beyond U+FFFF.
constexpr const char* kSlashKey = "sk-zq7/XK9+PL2\"M8w";
constexpr const char* kWideKey = "clave con\\barra ñ😀";

// How services echo a key they reject.
struct EchoForm {
  const char* name;
  const char* key;
  const char* echo;
};

constexpr EchoForm kEchoForms[] = {
    {"as it stands", kSlashKey, "sk-zq7/XK9+PL2\"M8w"},
    {"JSON with \\/", kSlashKey, R"(sk-zq7\/XK9+PL2\"M8w)"},
    {"JSON without \\/", kSlashKey, R"(sk-zq7/XK9+PL2\"M8w)"},
    {"JSON \\u escapes, lower-case hex", kSlashKey, R"(sk-zq7\u002fXK9\u002bPL2\u0022M8w)"},
    {"JSON \\u escapes, upper-case hex, among short ones", kSlashKey, R"(\u0073k-zq7\/XK9\u002BPL2\"M8w)"},
    {"percent-encoded, upper-case hex", kSlashKey, "sk-zq7%2FXK9%2BPL2%22M8w"},
    {"percent-encoded, lower-case hex", kSlashKey, "sk-zq7%2fXK9%2bPL2%22M8w"},
    {"percent-encoded in part, as in an address path", kSlashKey, "sk-zq7/XK9+PL2%22M8w"},
    {"every byte percent-encoded", kSlashKey, "%73%6b%2D%7a%71%37%2f%58%4B%39%2b%50%4c%32%22%4d%38%77"},
    {"wide key as it stands", kWideKey, "clave con\\barra ñ😀"},
    {"JSON in ASCII, lower-case hex, surrogate pair", kWideKey, R"(clave con\\barra \u00f1\ud83d\ude00)"},
    {"JSON in ASCII, upper-case hex, surrogate pair", kWideKey, R"(clave con\\barra \u00F1\uD83D\uDE00)"},
    {"JSON in UTF-8", kWideKey, "clave con\\\\barra ñ😀"},
    {"form-encoded, upper-case hex", kWideKey, "clave+con%5Cbarra+%C3%B1%F0%9F%98%80"},
    {"form-encoded, lower-case hex", kWideKey, "clave+con%5cbarra+%c3%b1%f0%9f%98%80"},
    {"percent-encoded with %20", kWideKey, "clave%20con%5Cbarra%20%C3%B1%F0%9F%98%80"},
    {"encoded and not, mixed", kWideKey, "clave+con\\barra%20ñ%f0%9f%98%80"},
};

std::string replace_first(std::string text, std::string_view what, std::string_view with) {
  if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

TEST(HideSecret, EveryEchoFormIsHidden) {
  for (const EchoForm& f : kEchoForms) {
    const std::string text = std::string("Incorrect API key provided: ") + f.echo + ". Bye";
    EXPECT_EQ(hide_secret(text, f.key), "Incorrect API key provided: ***. Bye") << f.name;
  }
}

TEST(HideSecret, EdgesOfASpelling) {
  struct Case {
    const char* text;
    const char* secret;
    const char* hidden;
  };
  const Case cases[] = {
      {"a sk-1 b sk-1sk-1", "sk-1", "a *** b ******"},
      {"sin clave", "", "sin clave"},
      {"", "sk-1", ""},
      // Less than the whole key is left alone, in every spelling.
      {"sk-zq7/XK9+PL2 y sk-zq7\\/XK9+PL2\\\"M8", kSlashKey, "sk-zq7/XK9+PL2 y sk-zq7\\/XK9+PL2\\\"M8"},
      {"%2 \\u002 \\u00", "/", "%2 \\u002 \\u00"},
      // The key is case-sensitive; only hex digits are not.
      {"SK-ABC sk-abc", "sk-abc", "SK-ABC ***"},
      // "%" as it stands or as "%25": the longest spelling is hidden.
      {"x 50%25 y", "50%", "x *** y"},
      {"x 50% y", "50%", "x *** y"},
      // A space as "+", "%20" or "\u0020"; a "+" only as "+", "%2B" or "\u002b", never as a space.
      {"a+b a%20b a\\u0020b", "a b", "*** *** ***"},
      {"a b", "a+b", "a b"},
      // A surrogate pair must be whole and in order.
      {"\\ud83d \\ude00\\ud83d \\ud83d\\ude00", "😀", "\\ud83d \\ude00\\ud83d ***"},
      // Control characters by their short escapes.
      {"k\\tl k\\u0009l", "k\tl", "*** ***"},
      // A key that is not UTF-8 is still hidden byte by byte.
      {"x \xff\xfe y %FF%fe", "\xff\xfe", "x *** y ***"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hide_secret(c.text, c.secret), c.hidden) << c.text;
  }
}

TEST(HideSecret, KeyIsHiddenBeforeTheCut) {
  const std::string before(230, '.');
  const std::string after(50, '.');
  for (const EchoForm& f : kEchoForms) {
    // The echo starts 10 characters before the cut: it is hidden whole, and the cut then falls after it.
    const std::string cut = hide_secret(before + f.echo + after, f.key, 240);
    EXPECT_EQ(cut, before + "***" + std::string(7, '.')) << f.name;
  }
  // The cut counts characters, not bytes, and never splits one.
  EXPECT_EQ(hide_secret("ñññ sk-1 ñ", "sk-1", 5), "ñññ *");
  EXPECT_EQ(hide_secret("ñññ", "sk-1", 2), "ññ");
  EXPECT_EQ(hide_secret("ñññ", "", 2), "ññ");
}

// --- The same echoes through loopback services, on every error path that quotes what came back ---

struct KeyProtocol {
  const char* provider;
  const char* path;
  const char* name;
};

// The protocols that carry a key: chat completions (header), Anthropic (header), Gemini (query).
constexpr KeyProtocol kKeyProtocols[] = {
    {"openai", "/v1/chat/completions", "ChatGPT API"},
    {"claude", "/v1/messages", "Claude"},
    {"gemini", "/v1beta/models/gemini-2.5-flash:generateContent", "Gemini"},
};

Result<AiReply> ask(const KeyProtocol& p, const LoopbackServer& server, const std::string& key) {
  return call_ai(testing::ai_settings(p.provider, server, key), "s", "u", testing::endpoints_for(server));
}

void expect_key_absent(const std::string& error, const EchoForm& f, const KeyProtocol& p) {
  EXPECT_THAT(error, Not(HasSubstr(f.key))) << p.provider << ", " << f.name;
  EXPECT_THAT(error, Not(HasSubstr(f.echo))) << p.provider << ", " << f.name;
}

TEST(KeyEcho, ErrorBodyQuotesTheKeyHidden) {
  LoopbackServer server;
  for (const KeyProtocol& p : kKeyProtocols) {
    for (const EchoForm& f : kEchoForms) {
      const std::string message = std::string(R"({"error": {"message": "Incorrect API key provided: )") + f.echo + "\"}}";
      const std::string at_the_cut = std::string(230, '.') + f.echo + std::string(50, '.');
      const std::pair<std::string, std::string> bodies[] = {
          {message, replace_first(message, f.echo, "***")},
          {at_the_cut, std::string(230, '.') + "***" + std::string(7, '.')},
      };
      for (const auto& [body, quoted] : bodies) {
        server.route(p.path, testing::json_answer(body, 401));
        auto reply = ask(p, server, f.key);
        ASSERT_FALSE(reply) << p.provider << ", " << f.name;
        EXPECT_EQ(reply.error(), std::string(p.name) + " respondió 401 Unauthorized: " + quoted)
            << p.provider << ", " << f.name;
        expect_key_absent(reply.error(), f, p);
      }
    }
  }
}

// The JSON reader's description of a body it cannot read, as it quotes the body.
std::string reader_description(const std::string& body) {
  try {
    [[maybe_unused]] const auto parsed = nlohmann::json::parse(body);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST(KeyEcho, JsonReadersDescriptionQuotesTheKeyHidden) {
  LoopbackServer server;
  for (const KeyProtocol& p : kKeyProtocols) {
    for (const EchoForm& f : kEchoForms) {
      // A string left open: the reader quotes all of it (unless a bare quote in the echo closed it).
      const std::string body = std::string(R"({"error": "Incorrect API key provided: )") + f.echo;
      server.route(p.path, testing::json_answer(body));
      auto reply = ask(p, server, f.key);
      ASSERT_FALSE(reply) << p.provider << ", " << f.name;
      EXPECT_EQ(reply.error(), replace_first(reader_description(body), f.echo, "***")) << p.provider << ", " << f.name;
      expect_key_absent(reply.error(), f, p);
    }
  }
}

// A self-signed certificate for a server whose subject's common name is `name`, with no alternative
// names: the client then checks the common name against the host and quotes it in the failure.
test::TlsFiles certificate_named(const std::filesystem::path& dir, const std::string& name) {
  using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
  using Cert = std::unique_ptr<X509, decltype(&X509_free)>;
  using File = std::unique_ptr<BIO, decltype(&BIO_free)>;
  const Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  const Cert cert(X509_new(), X509_free);
  if (!key || !cert) return {};
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_NID(subject, NID_commonName, V_ASN1_UTF8STRING,
                             reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()), -1, 0);
  X509_set_issuer_name(cert.get(), subject);
  X509_sign(cert.get(), key.get(), EVP_sha256());

  test::TlsFiles files{(dir / "server.pem").string(), (dir / "server.key").string()};
  const File cert_file(BIO_new_file(files.certificate.c_str(), "w"), BIO_free);
  const File key_file(BIO_new_file(files.private_key.c_str(), "w"), BIO_free);
  if (!cert_file || !key_file) return {};
  PEM_write_bio_X509(cert_file.get(), cert.get());
  PEM_write_bio_PrivateKey(key_file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return files;
}

TEST(KeyEcho, TransportFailureQuotesTheKeyHidden) {
  // The service's certificate, trusted but naming another host, carries the echo as its name; the
  // transport's description of the refused connection quotes that name.
  for (const EchoForm& f : kEchoForms) {
    testing::TempDir dir;
    const test::TlsFiles tls = certificate_named(dir.path(), f.echo);
    ASSERT_FALSE(tls.certificate.empty());
    test::ScopedEnv trusted("SSL_CERT_FILE", tls.certificate.c_str());
    LoopbackServer server(tls);
    for (const KeyProtocol& p : kKeyProtocols) {
      auto reply = ask(p, server, f.key);
      ASSERT_FALSE(reply) << p.provider << ", " << f.name;
      EXPECT_THAT(reply.error(), ::testing::StartsWith("Error conectando con " + std::string(p.name) + ": "));
      EXPECT_THAT(reply.error(), HasSubstr("'***'")) << p.provider << ", " << f.name << ": " << reply.error();
      expect_key_absent(reply.error(), f, p);
    }
    EXPECT_TRUE(server.requests().empty());
  }
}

}  // namespace
}  // namespace zelvra

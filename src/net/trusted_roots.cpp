#include "net/trusted_roots.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "text/utf8.h"

namespace zelvra {
namespace {

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

std::vector<std::shared_ptr<X509>> read_certificates(std::string_view pem) {
  std::vector<std::shared_ptr<X509>> certs;
  if (pem.empty() || pem.size() > static_cast<std::size_t>(INT32_MAX)) return certs;
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return certs;
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    certs.emplace_back(cert, X509_free);
  }
  // The loop ends at the end of the text (no further BEGIN line) or at a damaged block; either way
  // the certificates read so far are the usable ones.
  ERR_clear_error();
  return certs;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace

TrustedRoots TrustedRoots::from_pem(std::string_view pem) {
  TrustedRoots roots;
  roots.certs_ = read_certificates(pem);
  return roots;
}

std::optional<std::string> extra_roots_path() {
  for (const char* name : {"SSL_CERT_FILE", "CURL_CA_BUNDLE"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && is_valid_utf8(value)) return std::string(value);
  }
  return std::nullopt;
}

TrustedRoots TrustedRoots::from_environment() {
  const auto path = extra_roots_path();
  if (!path) return {};
  const auto content = read_file(*path);
  if (!content) return {};
  return from_pem(*content);
}

void TrustedRoots::add_to(X509_STORE* store) const {
  for (const auto& cert : certs_) {
    // A certificate already in the store is reported as an error and changes nothing.
    X509_STORE_add_cert(store, cert.get());
  }
  ERR_clear_error();
}

}  // namespace zelvra

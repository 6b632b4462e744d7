// Extra certificate authorities trusted on top of the system's roots.
//
// The PEM file comes from the environment: SSL_CERT_FILE when it is set (and valid UTF-8), else
// CURL_CA_BUNDLE. The first variable that is set decides, even when its file cannot be read. Every
// certificate of the file is trusted; a file that cannot be read, or that holds no usable
// certificate, adds nothing. The system roots stay trusted in every case.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

namespace zelvra {

class TrustedRoots {
 public:
  TrustedRoots() = default;

  // The certificates of a PEM text: each certificate of a bundle, in order.
  static TrustedRoots from_pem(std::string_view pem);
  // The certificates of the file named by the environment, read now.
  static TrustedRoots from_environment();

  std::size_t size() const { return certs_.size(); }
  bool empty() const { return certs_.empty(); }

  // Adds every certificate to `store` (the trust store of one TLS context).
  void add_to(X509_STORE* store) const;

 private:
  std::vector<std::shared_ptr<X509>> certs_;
};

// The path named by SSL_CERT_FILE, else by CURL_CA_BUNDLE; none when neither is set.
std::optional<std::string> extra_roots_path();

}  // namespace zelvra

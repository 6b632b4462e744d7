// A loopback stand-in for the translation endpoint: it answers "ES:" followed by the text asked
// for, except for texts containing "FALLA", which get a 500, and every text while it refuses (503).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "net/endpoints.h"
#include "net/url.h"
#include "support/loopback_server.h"

namespace zelvra::testing {

inline constexpr const char* kTranslatePath = "/translate_a/single";

// The q of a recorded request.
inline std::string asked_text(const test::RecordedRequest& request) {
  const auto at = request.target.find('?');
  if (at == std::string::npos) return {};
  for (auto& [key, value] : form_decode(request.target.substr(at + 1))) {
    if (key == "q") return value;
  }
  return {};
}

// The service's answer for `text`: "ES:" and the text, after `delay`.
inline test::Answer translation_answer(const std::string& text, std::chrono::milliseconds delay = {}) {
  return test::Answer{.status = 200,
                      .body = "[[[" + json_quote("ES:" + text) + "," + json_quote(text) + ",null,null,1]],null,\"en\"]",
                      .content_type = "application/json",
                      .delay = delay};
}

class FakeTranslator {
 public:
  // `delay`: how long each answer takes.
  explicit FakeTranslator(std::chrono::milliseconds delay = {}) {
    server_.route(kTranslatePath, [delay, refusing = refusing_](const test::RecordedRequest& request) {
      if (*refusing) return test::Answer{.status = 503, .body = "fuera de servicio"};
      const std::string text = asked_text(request);
      if (text.find("FALLA") != std::string::npos) return test::Answer{.status = 500, .body = "fallo"};
      return translation_answer(text, delay);
    });
  }

  Endpoints endpoints() const {
    Endpoints e;
    e.translate = server_.base();
    return e;
  }

  // The texts asked for, in arrival order.
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    for (const auto& r : server_.requests_to(kTranslatePath)) out.push_back(asked_text(r));
    return out;
  }

  test::LoopbackServer& server() { return server_; }

  // While on, every request is refused with a 503.
  void refuse(bool on) { *refusing_ = on; }

 private:
  std::shared_ptr<std::atomic<bool>> refusing_ = std::make_shared<std::atomic<bool>>(false);
  test::LoopbackServer server_;
};

}  // namespace zelvra::testing

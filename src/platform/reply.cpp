/*
 * Every copy of a Reply shares one Channel, whose atomic flag lets only the first answer reach the
 * deliverer.
 */
#include "platform/reply.h"

#include <atomic>

namespace zelvra {

struct Reply::Channel {
  explicit Channel(Deliver d) : deliver(std::move(d)) {}
  // Runs when the last handle is dropped; an unanswered command is rejected here, and a throwing
  // deliverer is ignored.
  ~Channel() {
    if (!done.exchange(true) && deliver) {
      try {
        deliver(false, "El comando terminó sin respuesta");
      } catch (...) {
      }
    }
  }
  void answer(bool ok, std::string payload) {
    if (done.exchange(true) || !deliver) return;
    try {
      deliver(ok, std::move(payload));
    } catch (...) {
    }
  }
  Deliver deliver;
  std::atomic<bool> done{false};
};

Reply::Reply(Deliver deliver) : channel_(std::make_shared<Channel>(std::move(deliver))) {}

void Reply::resolve(std::string json) const { channel_->answer(true, std::move(json)); }
void Reply::reject(std::string text) const { channel_->answer(false, std::move(text)); }
bool Reply::answered() const { return channel_->done.load(); }

}  // namespace zelvra

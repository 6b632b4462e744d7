/*
 * Runs an HTTP or HTTPS server for tests on a free port of 127.0.0.1. It answers each path from a
 * route table of fixed answers or handler functions and records every request. In handle, begin
 * logs the request and counts it in flight, and answer_for picks the route. Then a delay, stall,
 * half-sent body or chunked body is applied, and end stamps the finish time. Shared state sits in
 * one State behind a mutex, and stalls wait on its condition variable until release_stalls or the
 * destructor wakes them.
 */
#include "support/loopback_server.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <variant>

#include <httplib.h>

namespace zelvra::test {
namespace {

// Case-insensitive comparison that also requires equal length. Bytes go through unsigned char
// because tolower is undefined for negative values other than EOF.
bool iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Headers the server library adds to each request for its own handlers.
bool added_by_server(const std::string& name) {
  // Compared with exact case, so only these spellings are left out of recorded headers.
  for (const char* own : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
    if (name == own) return true;
  }
  return false;
}

}  // namespace

// Sets only the status and Location; every other Answer field keeps its default.
Answer redirect_to(std::string location, int status) {
  Answer a;
  a.status = status;
  a.headers.emplace_back("Location", std::move(location));
  return a;
}

// Names match regardless of case, and when a name repeats the first match wins.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::string test_ca_file() { return std::string(ZELVRA_TEST_DATA) + "/tls/ca.pem"; }

TlsFiles test_server_tls() {
  const std::string dir = std::string(ZELVRA_TEST_DATA) + "/tls/";
  return {dir + "server.pem", dir + "server.key"};
}

// Shared by the server object, its handlers and any body provider still sending, so it is held
// through shared_ptr and outlives whichever of them ends last.
struct LoopbackServer::State {
  std::unique_ptr<httplib::Server> server;
  std::thread listener;
  int port = 0;
  bool tls = false;

  mutable std::mutex mutex;
  std::condition_variable wake;  // delays and stalls wait on it
  bool stopping = false;
  // Raised by each release_stalls call. A waiter compares it with the value it saw on entry, so
  // one release frees every waiter already waiting but none that start later.
  unsigned release_count = 0;
  std::map<std::string, std::variant<Answer, Handler>, std::less<>> routes;
  std::vector<RecordedRequest> log;
  int in_flight = 0;
  int max_in_flight = 0;

  // Waits until `deadline` (or for ever when none), ending early when the server stops or stalls
  // are released. True when it ended early.
  bool wait(std::optional<RecordedRequest::Clock::time_point> deadline) {
    // The snapshot is taken under the same lock that release_stalls increments under, so no
    // release between snapshot and wait is missed.
    std::unique_lock lock(mutex);
    const unsigned released = release_count;
    const auto done = [&] { return stopping || release_count != released; };
    if (deadline) return wake.wait_until(lock, *deadline, done);
    wake.wait(lock, done);
    return true;
  }

  // Copies the request outside the lock, then counts it in flight and logs it in one locked step.
  // The returned index stays valid because the log only grows. A request's in_flight includes
  // itself, so a lone request records 1.
  std::size_t begin(const httplib::Request& req) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.target = req.target;
    rec.body = req.body;
    for (const auto& [key, value] : req.headers) {
      if (!added_by_server(key)) rec.headers.emplace_back(key, value);
    }
    rec.started = RecordedRequest::Clock::now();
    std::lock_guard lock(mutex);
    ++in_flight;
    max_in_flight = std::max(max_in_flight, in_flight);
    rec.in_flight = in_flight;
    log.push_back(std::move(rec));
    return log.size() - 1;
  }

  void end(std::size_t index) {
    std::lock_guard lock(mutex);
    --in_flight;
    log[index].finished = RecordedRequest::Clock::now();
  }

  // Copies the record and route under the lock but calls a handler only after releasing it, so a
  // handler may use server methods that take the same non-recursive mutex. Routes match the path
  // alone, without query or method, and an unknown path gets 404.
  Answer answer_for(std::size_t index) {
    RecordedRequest rec;
    std::variant<Answer, Handler> route;
    {
      std::lock_guard lock(mutex);
      rec = log[index];
      const auto found = routes.find(rec.path);
      if (found == routes.end()) return Answer{.status = 404, .body = "not found"};
      route = found->second;
    }
    if (auto* fixed = std::get_if<Answer>(&route)) return *fixed;
    return std::get<Handler>(route)(rec);
  }

  // A throwing handler becomes a 500 that carries its message. A stall blocks until release or
  // shutdown, then answers 503 without a body. The finish time is stamped when this returns, which
  // in both streaming cases is before their bodies are sent.
  void handle(const httplib::Request& req, httplib::Response& res, const std::shared_ptr<State>& self) {
    const std::size_t index = begin(req);
    Answer answer;
    try {
      answer = answer_for(index);
    } catch (const std::exception& e) {
      answer = Answer{.status = 500, .body = e.what()};
    }
    if (answer.delay.count() > 0) wait(RecordedRequest::Clock::now() + answer.delay);
    if (answer.stall) {
      wait(std::nullopt);
      end(index);
      res.status = 503;
      return;
    }
    res.status = answer.status;
    for (const auto& [key, value] : answer.headers) res.set_header(key, value);
    if (answer.stall_body) {
      auto body = std::make_shared<std::string>(std::move(answer.body));
      // Declares the full length but sends only the first half, then blocks until release or stop
      // and aborts; a 10-byte body sends 5 bytes. Capturing self keeps State alive while this
      // runs.
      res.set_content_provider(body->size(), answer.content_type,
                               [self, body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   sink.write(body->data(), body->size() / 2);
                                   return true;
                                 }
                                 self->wait(std::nullopt);
                                 return false;
                               });
    } else if (answer.chunked) {
      auto body = std::make_shared<std::string>(std::move(answer.body));
      res.set_chunked_content_provider(answer.content_type,
                                       [body](size_t offset, httplib::DataSink& sink) {
                                         // Sends the body in pieces of at most 16 KiB and ends the
                                         // stream once the offset reaches its size.
                                         constexpr size_t piece = 16 * 1024;
                                         if (offset >= body->size()) {
                                           sink.done();
                                           return true;
                                         }
                                         const size_t n = std::min(piece, body->size() - offset);
                                         return sink.write(body->data() + offset, n);
                                       });
    } else if (!answer.body.empty() || answer.status != 304) {
      res.set_content(answer.body, answer.content_type);
    }
    end(index);
  }
};

namespace {

void start(const std::shared_ptr<LoopbackServer::State>& state) {
  auto& server = *state->server;
  // Fails early when the server object is unusable, such as a TLS server whose certificate or key
  // did not load.
  if (!server.is_valid()) throw std::runtime_error("loopback server could not be created");
  server.set_keep_alive_timeout(2);
  // Enough workers that the server never limits how many requests a test can have in flight (the
  // library's default pool has one worker a core). The library takes ownership of the pool.
  server.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(64).release(); };
  // Handlers capture State weakly: State owns the server and the server owns the handlers, so a
  // strong capture would form a cycle that keeps State alive.
  std::weak_ptr<LoopbackServer::State> weak = state;
  const auto handler = [weak](const httplib::Request& req, httplib::Response& res) {
    if (auto self = weak.lock()) self->handle(req, res, self);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  state->port = server.bind_to_any_port("127.0.0.1");
  // A port of zero or below means binding failed.
  if (state->port <= 0) throw std::runtime_error("loopback server could not bind a port");
  // The thread takes the server by reference, which holds because the destructor joins this thread
  // before State can release the server.
  state->listener = std::thread([&server] { server.listen_after_bind(); });
  // stop() only takes effect on a server that is already listening: a server destroyed right
  // after it was made would otherwise listen forever and its destructor never return.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

LoopbackServer::LoopbackServer() : state_(std::make_shared<State>()) {
  state_->server = std::make_unique<httplib::Server>();
  start(state_);
}

LoopbackServer::LoopbackServer(const TlsFiles& tls) : state_(std::make_shared<State>()) {
  state_->server = std::make_unique<httplib::SSLServer>(tls.certificate.c_str(), tls.private_key.c_str());
  state_->tls = true;
  start(state_);
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(state_->mutex);
    // Stopping is set and waiters are woken before stop(), so stalled handlers return and the join
    // below is not held up by them.
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->server->stop();
  if (state_->listener.joinable()) state_->listener.join();
}

void LoopbackServer::route(std::string path, Answer answer) {
  std::lock_guard lock(state_->mutex);
  // A later route for the same path replaces the earlier one, whichever kind either is.
  state_->routes.insert_or_assign(std::move(path), std::move(answer));
}

void LoopbackServer::route(std::string path, Handler handler) {
  std::lock_guard lock(state_->mutex);
  state_->routes.insert_or_assign(std::move(path), std::move(handler));
}

// Routes /name/1 to /name/hops, each redirecting to the next and the last to target, and returns
// the first hop's URL. With hops 2, /r/1 goes to /r/2 and /r/2 to the target. With hops 0 nothing
// is routed, so the returned URL answers 404.
std::string LoopbackServer::redirect_chain(const std::string& name, int hops, const std::string& target) {
  const auto hop_path = [&](int i) { return "/" + name + "/" + std::to_string(i); };
  for (int i = 1; i <= hops; ++i) {
    route(hop_path(i), redirect_to(i == hops ? target : hop_path(i + 1)));
  }
  return url(hop_path(1));
}

int LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::base(std::string_view host) const {
  // The scheme follows whether the server was built with TLS files.
  return std::string(state_->tls ? "https://" : "http://") + std::string(host) + ":" +
         std::to_string(state_->port);
}

std::string LoopbackServer::url(std::string_view path, std::string_view host) const {
  return base(host) + std::string(path);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy, so requests arriving later do not change what the test holds.
  return state_->log;
}

std::vector<RecordedRequest> LoopbackServer::requests_to(std::string_view path) const {
  std::vector<RecordedRequest> out;
  std::lock_guard lock(state_->mutex);
  for (const auto& r : state_->log) {
    // Compares the path field, not the target, so requests with different queries to one path all
    // match.
    if (r.path == path) out.push_back(r);
  }
  return out;
}

int LoopbackServer::max_in_flight() const {
  std::lock_guard lock(state_->mutex);
  return state_->max_in_flight;
}

// Frees every stall already waiting; stalls that start afterwards wait for the next release.
void LoopbackServer::release_stalls() {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->release_count;
  }
  state_->wake.notify_all();
}

}  // namespace zelvra::test

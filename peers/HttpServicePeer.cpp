#include "peers/HttpServicePeer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/Mutex.h"

namespace peers {

namespace {

// The data service opens up to 10 connections at once (its widest queue); the library listens
// with a backlog of 5 (its build's setting, not ours), which drops some of a burst of
// connection attempts, each costing its client a 1 s SYN retry. 64 leaves room for every
// client of a test or a benchmark run.
constexpr int kListenBacklog = 64;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

struct HttpServicePeer::Impl {
  std::unique_ptr<httplib::Server> server;
};

HttpServicePeer::HttpServicePeer() : impl_(std::make_unique<Impl>()) {
  impl_->server = std::make_unique<httplib::Server>();
  start();
}

HttpServicePeer::HttpServicePeer(const std::string& certFile, const std::string& keyFile)
    : tls_(true), impl_(std::make_unique<Impl>()) {
  impl_->server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
  start();
}

void HttpServicePeer::start() {
  auto& server = *impl_->server;
  // Enough workers for the widest request queue plus room to see any excess; the
  // library's API takes ownership of a raw pointer here.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // Connections stay open between requests, as a real web server keeps them (HTTP/1.1
  // keep-alive): each one holds a worker while it waits for its next request.
  server.set_keep_alive_max_count(1000);
  // An idle kept connection is closed after a second (the library's five would hold every
  // stop() that long: a worker sees the stop only between two requests).
  server.set_keep_alive_timeout(1);
  // Without it a reply written in two pieces on a kept connection waits for the client's
  // delayed acknowledgement (about 40 ms).
  server.set_tcp_nodelay(true);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    // A scripted delay counts from the request's arrival: the bookkeeping below is part of it.
    const auto received = std::chrono::steady_clock::now();
    const int now = ++inFlight_;
    int seen = maxInFlight_.load();
    while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
    }
    Seen record;
    record.method = req.method;
    record.path = req.path;
    record.body = req.body;
    for (const auto& [k, v] : req.headers) record.headers[lower(k)] = v;
    record.contentType = req.get_header_value("Content-Type");
    record.remotePort = req.remote_port;
    for (const auto& [k, v] : req.params) record.params[k] = v;
    for (const auto& [k, v] : req.files) record.files[k] = v.content;
    if (const auto q = req.target.find('?'); q != std::string::npos) record.query = req.target.substr(q + 1);
    Reply reply;
    Handler routeHandler;
    {
      platform::MutexLock lock(mutex_);
      seen_.push_back(record);
      if (const auto h = handlers_.find(req.path); h != handlers_.end()) {
        routeHandler = h->second;
      } else if (replies_.count(req.path) == 0) {
        for (const auto& [pattern, prefixed] : handlers_) {
          if (!pattern.empty() && pattern.back() == '*' &&
              req.path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0) {
            routeHandler = prefixed;
          }
        }
      }
      auto it = replies_.find(req.path);
      reply = it == replies_.end() ? defaultReply_ : it->second;
    }
    if (routeHandler) reply = routeHandler(record);
    if (reply.delay.count() > 0) std::this_thread::sleep_until(received + reply.delay);
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    if (!reply.etag.empty()) {
      res.set_header("ETag", reply.etag);
      if (req.get_header_value("If-None-Match") == reply.etag) {
        res.status = 304;
        --inFlight_;
        return;
      }
    }
    res.status = reply.status;
    if (reply.dripEvery.count() > 0) {
      const std::string body = reply.body;
      const auto every = reply.dripEvery;
      res.set_chunked_content_provider(reply.contentType, [this, body, every](size_t offset, httplib::DataSink& sink) {
        if (stopped_) return false;
        std::this_thread::sleep_for(every);
        const char next = offset < body.size() ? body[offset] : ' ';
        return !stopped_ && sink.write(&next, 1);
      });
    } else if (reply.chunked) {
      const std::string body = reply.body;
      res.set_chunked_content_provider(reply.contentType, [body](size_t offset, httplib::DataSink& sink) {
        constexpr size_t kChunk = 64 * 1024;
        if (offset >= body.size()) {
          sink.done();
          return true;
        }
        return sink.write(body.data() + offset, std::min(kChunk, body.size() - offset));
      });
    } else if (reply.truncate) {
      const std::string body = reply.body;
      res.set_content_provider(body.size() + 100, reply.contentType,
                               [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(body.data(), body.size());
                                 return offset == 0;  // then give up: the connection drops short
                               });
    } else {
      res.set_content(reply.body, reply.contentType);
    }
    --inFlight_;
  };
  server.Get(".*", handler);
  // POST bodies are read here rather than by the library, whose URL-encoded form limit
  // (8 KiB) is below a usage-log batch.
  server.Post(".*",
              [handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                httplib::Request full = req;
                if (req.is_multipart_form_data()) {
                  std::string current;
                  reader(
                      [&](const httplib::MultipartFormData& part) {
                        current = part.name;
                        full.files.emplace(part.name, part);
                        return true;
                      },
                      [&](const char* data, size_t size) {
                        auto it = full.files.find(current);
                        if (it != full.files.end()) it->second.content.append(data, size);
                        return true;
                      });
                } else {
                  reader([&](const char* data, size_t size) {
                    full.body.append(data, size);
                    return true;
                  });
                  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
                    httplib::detail::parse_query_text(full.body, full.params);
                  }
                }
                handler(full, res);
              });
  // The listening socket passes through here before the library binds it and listens; once it
  // is bound, listening again gives it the longer queue.
  auto listening = std::make_shared<std::atomic<int>>(-1);
  server.set_socket_options([listening](socket_t sock) {
    httplib::default_socket_options(sock);
    int none = -1;
    listening->compare_exchange_strong(none, static_cast<int>(sock));
  });
  const int bound = server.bind_to_any_port("127.0.0.1");
  if (bound > 0 && listening->load() >= 0) ::listen(listening->load(), kListenBacklog);
  port_ = static_cast<uint16_t>(bound > 0 ? bound : 0);
  thread_ = std::thread([this] {
    // The library's worker threads are made by this one and inherit its name.
    pthread_setname_np(pthread_self(), "peer-http");
    // Scripted delays end on time: without this the kernel may let each sleep run up to 50 us
    // over to batch wake-ups (the workers inherit it too).
    prctl(PR_SET_TIMERSLACK, 1UL);
    impl_->server->listen_after_bind();
  });
  // The library's stop() reaches only a server that is already listening: a peer stopped
  // right after it was made would otherwise listen for ever.
  while (bound > 0 && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpServicePeer::~HttpServicePeer() { stop(); }

void HttpServicePeer::stop() {
  if (stopped_.exchange(true)) return;
  impl_->server->stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpServicePeer::baseUrl() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void HttpServicePeer::setReply(const std::string& path, Reply reply) {
  platform::MutexLock lock(mutex_);
  replies_[path] = std::move(reply);
}

void HttpServicePeer::setHandler(const std::string& path, Handler handler) {
  platform::MutexLock lock(mutex_);
  handlers_[path] = std::move(handler);
}

void HttpServicePeer::setDefaultReply(Reply reply) {
  platform::MutexLock lock(mutex_);
  defaultReply_ = std::move(reply);
}

std::string HttpServicePeer::envelope(const std::string& state, const std::string& message,
                                      const std::string& content) {
  nlohmann::ordered_json json;
  json["state"] = state;
  json["message"] = message;
  json["content"] = nlohmann::ordered_json::parse(content, nullptr, false);
  return json.dump();
}

HttpServicePeer::Reply HttpServicePeer::scriptedReply(const std::string& path) const {
  platform::MutexLock lock(mutex_);
  const auto it = replies_.find(path);
  return it == replies_.end() ? defaultReply_ : it->second;
}

void HttpServicePeer::setInitValues(const std::vector<std::pair<std::string, std::string>>& values) {
  platform::MutexLock lock(mutex_);
  const auto it = replies_.find("/system/init.do");
  if (it == replies_.end()) return;
  auto envelope = nlohmann::ordered_json::parse(it->second.body, nullptr, false);
  if (!envelope.is_object() || !envelope["content"].is_object()) return;
  for (const auto& [key, value] : values) envelope["content"][key] = value;
  it->second.body = envelope.dump();
}

void HttpServicePeer::installDemoService(const std::vector<Server>& roomQueryServers) {
  nlohmann::ordered_json init = {{"base_url", baseUrl()},
                                 {"room_message_url", baseUrl() + "/room/message.do"},
                                 {"ios_pay_url", "/pay/index.do"},
                                 {"gs", "0"},
                                 {"is_login", "0"},
                                 {"guest_id", "10000012345"},
                                 {"guest_name", "1234"},
                                 {"isiap", "1"},
                                 {"about",
                                  {{"website", "http://127.0.0.1"},
                                   {"email", "help@example.invalid"},
                                   {"tel", "0"},
                                   {"business", "loopback"},
                                   {"qq", "0"},
                                   {"weibo", "loopback"}}},
                                 {"open_platform",
                                  {{"pre_url", ""},
                                   {"success_url", ""},
                                   {"fail_url", ""},
                                   {"list",
                                    {{{"name", "qq"}, {"tid", "2228"}, {"login_app", "1"}},
                                     {{"name", "weibo"}, {"tid", "2229"}, {"login_app", "1"}}}}}},
                                 {"reg_mobile", "1"},
                                 {"reg_code", baseUrl() + "/verify/v2/0.gif"},
                                 {"web_ver", "1"},
                                 {"lottery_me_open", "0"},
                                 {"lottery_room_open", "0"},
                                 {"songgift", "6542"},
                                 {"pc_switch", "1"},
                                 {"recommend_app", "0"}};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& s : roomQueryServers) {
    list.push_back({{"address", s.address},
                    {"port", std::to_string(s.port)},
                    {"ispType", std::to_string(s.ispType)},
                    {"serverID", s.serverID}});
  }
  Reply initReply;
  initReply.body = envelope("0", "", init.dump());
  setReply("/system/init.do", initReply);
  Reply servers;
  servers.body = envelope("0", "", nlohmann::ordered_json{{"isp_type", "0"}, {"cqs", list}}.dump());
  setReply("/system/getserver.do", servers);
}

std::vector<HttpServicePeer::Seen> HttpServicePeer::requests() const {
  platform::MutexLock lock(mutex_);
  return seen_;
}

size_t HttpServicePeer::requestCount(const std::string& path) const {
  platform::MutexLock lock(mutex_);
  return static_cast<size_t>(std::count_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.path == path; }));
}

void HttpServicePeer::resetCounters() {
  platform::MutexLock lock(mutex_);
  seen_.clear();
  maxInFlight_ = 0;
}

uint16_t HttpServicePeer::closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 9;  // the discard port, closed on a test machine
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  uint16_t port = 9;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

ClosingPeer::ClosingPeer() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd_, 16) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "peer-http");
    while (!stopped_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ++connections_;
      char buffer[4096];
      (void)::recv(client, buffer, sizeof(buffer), 0);  // read the request, answer nothing
      ::close(client);
    }
  });
}

ClosingPeer::~ClosingPeer() { stop(); }

void ClosingPeer::stop() {
  if (stopped_.exchange(true)) return;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace peers

#include "peers/HttpServicePeer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

// The longest accept queue the kernel keeps for the TCP socket listening on 127.0.0.1:port, as
// the kernel's socket monitor reports it (the backlog the last listen() asked for).
std::optional<uint32_t> listenBacklogOf(uint16_t port) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = AF_INET;
  ask.request.sdiag_protocol = IPPROTO_TCP;
  ask.request.idiag_states = 1U << TCP_LISTEN;
  std::optional<uint32_t> backlog;
  if (::send(fd, &ask, sizeof ask, 0) == static_cast<ssize_t>(sizeof ask)) {
    alignas(nlmsghdr) char buffer[16384];
    for (bool done = false; !done;) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      auto length = static_cast<unsigned>(got);
      for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
        if (ntohs(socket->id.idiag_sport) == port && socket->id.idiag_src[0] == htonl(INADDR_LOOPBACK)) {
          backlog = socket->idiag_wqueue;  // for a listening socket: the queue's length limit
        }
      }
    }
  }
  ::close(fd);
  return backlog;
}

// A burst of connections (the data service's widest queue is 10; benchmarks open more) must
// find room in the accept queue: one dropped costs its client a 1 s SYN retry.
TEST(HttpServicePeer, ListensWithRoomForABurstOfConnections) {
  peers::HttpServicePeer service;
  ASSERT_NE(service.port(), 0);
  const auto backlog = listenBacklogOf(service.port());
  ASSERT_TRUE(backlog.has_value()) << "the socket monitor does not list the service's socket";
  EXPECT_GE(*backlog, 64U);
}

// Scripted delays end when they are due: the threads that answer sleep without the kernel's
// default 50 us of slack.
TEST(HttpServicePeer, AnswersWithoutTimerSlack) {
  peers::HttpServicePeer service;
  service.setHandler("/slack", [](const peers::HttpServicePeer::Seen&) {
    peers::HttpServicePeer::Reply reply;
    reply.body = std::to_string(prctl(PR_GET_TIMERSLACK));
    return reply;
  });
  httplib::Client client("127.0.0.1", service.port());
  const auto answer = client.Get("/slack");
  ASSERT_TRUE(answer);
  EXPECT_LE(std::stol(answer->body), 1000L);
}

}  // namespace

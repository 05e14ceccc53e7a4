// The UDP listener: which argument lists ask for it, which windows start it, the port it
// binds, the datagrams it drops, and the start-up it fails when the port is taken. These
// tests bind UDP port 3004 themselves, so CTest runs them one at a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "forms/forms.h"
#include "forms/main_windows.h"
#include "forms/program.h"
#include "forms/program_fixture.h"
#include "remote/udp_listener.h"

namespace {

using ListenerTest = ProgramTest;

// A socket of the test's own, closed with it.
class Socket {
 public:
  explicit Socket(int family) : family_(family), fd_(socket(family, SOCK_DGRAM, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

  // Binds the port on every address of the family, without sharing it (IPv6 alone, or
  // both families when dualStack); the system's errno when it cannot.
  int bindAny(uint16_t port, bool dualStack = false) {
    if (fd_ < 0) return errno;
    int rc;
    if (family_ == AF_INET6) {
      const int only = dualStack ? 0 : 1;
      setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_any;
      a.sin6_port = htons(port);
      rc = bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_ANY);
      a.sin_port = htons(port);
      rc = bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    return rc == 0 ? 0 : errno;
  }

 private:
  int family_;
  int fd_;
};

bool CanBind(int family) { return Socket(family).bindAny(ListenerPort) == 0; }

bool SystemHasIPv6() { return Socket(AF_INET6).bindAny(0) == 0; }

void ExpectPortTaken() {
  EXPECT_FALSE(CanBind(AF_INET));
  if (SystemHasIPv6()) {
    EXPECT_FALSE(CanBind(AF_INET6));
  }
}

void ExpectPortFree() {
  EXPECT_TRUE(CanBind(AF_INET));
  if (SystemHasIPv6()) {
    EXPECT_TRUE(CanBind(AF_INET6));
  }
}

void UseArguments(const std::vector<std::string>& arguments) { UseListenerArguments(&arguments); }

// Bytes waiting in the receive queues of the sockets bound to the listener's port, as the
// kernel counts them (/proc/net/udp and udp6: "local_address tx_queue:rx_queue" in hex).
long QueuedBytes() {
  long queued = 0;
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // the heading
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues;
      fields >> slot >> local >> remote >> state >> queues;
      if (local.size() < 5 || local.substr(local.size() - 5) != ":0BBC") continue;
      const size_t colon = queues.find(':');
      if (colon != std::string::npos) queued += std::stol(queues.substr(colon + 1), nullptr, 16);
    }
  }
  return queued;
}

// Waits until the queues are empty; bounded.
bool QueuesDrain() {
  for (int i = 0; i < 2000; ++i) {
    if (QueuedBytes() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST_F(ListenerTest, OnlyAFirstArgumentBackslashPInEitherCaseAsksForIt) {
  const struct {
    std::vector<std::string> arguments;
    bool asked;
  } cases[] = {
      {{"tarvik"}, false},
      {{"tarvik", "\\P"}, true},
      {{"tarvik", "\\p"}, true},
      {{"tarvik", "\\p", "more"}, true},
      {{"tarvik", "\\px"}, false},
      {{"tarvik", "\\"}, false},
      {{"tarvik", "/p"}, false},
      {{"tarvik", "-p"}, false},
      {{"tarvik", " \\p"}, false},
      {{"tarvik", "x", "\\p"}, false},
      {{"tarvik", ""}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ListenerAsked(c.arguments), c.asked) << testing::PrintToString(c.arguments);
}

TEST_F(ListenerTest, TheUpgradeAndTheMainUpdaterBindThePortOnEveryAddress) {
  UseArguments({"tarvik", "\\p"});
  make(FormId::Form5);
  ASSERT_NE(UdpListener, nullptr);
  const UdpDataHandler* listener = UdpListener;
  make(FormId::Form1);  // hidden in this variant: starts no second listener
  EXPECT_EQ(UdpListener, listener);
  EXPECT_TRUE(UdpListener->isBound());
  ExpectPortTaken();
  StopListener();
  ExpectPortFree();

  restart();
  UseArguments({"tarvik", "\\P"});
  make(FormId::Form1);
  ASSERT_NE(UdpListener, nullptr);
  EXPECT_TRUE(UdpListener->isBound());
  ExpectPortTaken();
}

TEST_F(ListenerTest, NeitherStartedWithoutTheSwitchNorByTheLoader) {
  const struct {
    FormId window;
    std::vector<std::string> arguments;
  } cases[] = {
      {FormId::Form5, {"tarvik"}},
      {FormId::Form5, {"tarvik", "\\px"}},
      {FormId::Form1, {"tarvik", "P"}},
      {FormId::Form6, {"tarvik", "\\p"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Form" << static_cast<int>(c.window) << " "
                                    << testing::PrintToString(c.arguments));
    restart();
    UseArguments(c.arguments);
    make(c.window);
    EXPECT_EQ(UdpListener, nullptr);
    ExpectPortFree();
  }
}

TEST_F(ListenerTest, EveryDatagramIsReadAndDroppedWithoutAnswerOrChange) {
  UseArguments({"tarvik", "\\p"});
  open(FormId::Form5);
  ASSERT_TRUE(UdpListener != nullptr && UdpListener->isBound());
  const auto before = kit.forms;
  Socket sender(AF_INET);
  ASSERT_EQ(sender.bindAny(0), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(ListenerPort);
  const std::string small(100, 'x');
  const std::string large(60000, 'y');
  const auto send = [&](const std::string& d) {
    return sendto(sender.fd(), d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to);
  };
  // Two bursts: the listener is still told of datagrams after it has read the first.
  for (int burst = 0; burst < 2; ++burst) {
    for (int i = 0; i < 20; ++i) ASSERT_EQ(send(small), static_cast<ssize_t>(small.size()));
    ASSERT_EQ(send(large), static_cast<ssize_t>(large.size()));
    EXPECT_TRUE(QueuesDrain()) << "still queued: " << QueuedBytes();
  }
  char answer;
  EXPECT_EQ(recv(sender.fd(), &answer, 1, MSG_DONTWAIT), -1);  // nothing answers
  EXPECT_EQ(kit.forms, before);
}

TEST_F(ListenerTest, ATakenPortFailsTheStartWithTheSystemsErrorText) {
  Socket holder(AF_INET);
  ASSERT_EQ(holder.bindAny(ListenerPort), 0);
  // What the listener's own bind meets: its socket takes every address.
  const int expected = SystemHasIPv6() ? Socket(AF_INET6).bindAny(ListenerPort, true)
                                       : Socket(AF_INET).bindAny(ListenerPort);
  ASSERT_NE(expected, 0);

  UseArguments({"tarvik", "\\P"});
  EXPECT_EQ(RunProgram({"tarvik"}), 0);
  // The error is shown in place of the main window, and the program ends.
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, std::strerror(expected));
  EXPECT_EQ(kit.boxes[0].caption, "KAP DL 01.24.04.00");
  EXPECT_EQ(kit.boxes[0].flags, BoxIconError);
  EXPECT_FALSE(kit.loopRan);
  EXPECT_TRUE(kit.forms.empty());
}

}  // namespace

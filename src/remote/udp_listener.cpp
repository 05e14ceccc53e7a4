/*
 * When the command line asks for it, binds a UDP port and runs a thread that reads and discards
 * datagrams. StartListener checks the arguments, creates the handler and calls activate. activate
 * binds through Bind, which tries dual-stack IPv6 and falls back to IPv4. It then enlarges the
 * receive buffer and starts Listen on its own thread. The destructor raises stopping_ and joins
 * the thread, which notices within StopCheckMs, then closes the socket. Small wrappers hide the
 * Winsock and POSIX differences.
 */
#include "remote/udp_listener.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <optional>

#include "platform/process_arguments.h"
#include "platform/text.h"

UdpDataHandler* UdpListener;

namespace {

// Empty means StartListener reads ProcessArguments().
std::optional<std::vector<std::string>> givenArguments;

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket NoSocket = INVALID_SOCKET;
int LastError() { return WSAGetLastError(); }
void CloseSocket(Socket s) { closesocket(s); }
int Poll(Socket s, int ms) {
  WSAPOLLFD p{s, POLLRDNORM, 0};
  return WSAPoll(&p, 1, ms);
}
// Winsock is started once for the process and left to end with it.
bool StartSockets() {
  // A function-local static, so startup runs once even across threads. A failed start stays failed
  // for the process.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
// Only "address family not supported" leads to the IPv4 fallback; any other socket error fails the
// bind.
bool NoIPv6(int code) { return code == WSAEAFNOSUPPORT; }
#else
using Socket = int;
constexpr Socket NoSocket = -1;
int LastError() { return errno; }
void CloseSocket(Socket s) { close(s); }
int Poll(Socket s, int ms) {
  pollfd p{s, POLLIN, 0};
  return poll(&p, 1, ms);
}
bool StartSockets() { return true; }
bool NoIPv6(int code) { return code == EAFNOSUPPORT; }
#endif

// How long the listener thread waits for a datagram before it looks whether it should end.
constexpr int StopCheckMs = 50;

// A socket bound to the port on every local address: dual-stack where the system has IPv6,
// IPv4 otherwise. The port is never shared, so a port already taken fails the bind.
Socket Bind(uint16_t port, int* error) {
  Socket s = socket(AF_INET6, SOCK_DGRAM, 0);
  if (s != NoSocket) {
    int off = 0;
    // With IPV6_V6ONLY off, the IPv6 socket also receives IPv4 datagrams as mapped addresses.
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
#ifdef _WIN32
    // On Windows, SO_EXCLUSIVEADDRUSE keeps any other socket from binding the same port.
    BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
#endif
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return s;
    *error = LastError();
    CloseSocket(s);
    return NoSocket;
  }
  if (!NoIPv6(LastError())) {
    *error = LastError();
    return NoSocket;
  }
  s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s == NoSocket) {
    *error = LastError();
    return NoSocket;
  }
#ifdef _WIN32
  BOOL exclusive = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
#endif
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return s;
  *error = LastError();
  CloseSocket(s);
  return NoSocket;
}

}  // namespace

UdpDataHandler::UdpDataHandler(uint16_t port) : port_(port) {}

UdpDataHandler::~UdpDataHandler() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  // -1 means never bound. The thread is joined first, so Listen never polls a closed socket.
  if (socket_ != -1) CloseSocket(static_cast<Socket>(socket_));
}

bool UdpDataHandler::activate(std::string* error) {
  int code = 0;
  // If the sockets cannot be started, code stays 0, and activate reports the generic text instead
  // of a system error.
  const Socket s = StartSockets() ? Bind(port_, &code) : NoSocket;
  bound_ = s != NoSocket;
  if (!bound_) {
    error_ = code != 0 ? SystemErrorText(code) : "The network could not be started";
    if (error != nullptr) *error = error_;
    return false;
  }
  const int size = ListenerBufferSize;
  // The size is a request the system may lower.
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
  socket_ = static_cast<intptr_t>(s);
  thread_ = std::thread([this] { Listen(); });
  return true;
}

// Reads and drops every datagram until the handler ends.
void UdpDataHandler::Listen() {
  // thread_local static, so the 64 KiB buffer is not on the thread's stack. What is read into it
  // is never looked at.
  static thread_local char scratch[ListenerBufferSize];
  const auto s = static_cast<Socket>(socket_);
  while (!stopping_) {
    // The timed poll lets the loop recheck stopping_ at least every 50 ms. A failed recv is
    // ignored.
    if (Poll(s, StopCheckMs) > 0) recv(s, scratch, sizeof scratch, 0);
  }
}

bool ListenerAsked(const std::vector<std::string>& arguments) {
  // Index 0 is the program name. Only an exact "\P" or "\p" (one backslash) counts; "/P" or "\Px"
  // do not.
  return arguments.size() >= 2 && (arguments[1] == "\\P" || arguments[1] == "\\p");
}

void UseListenerArguments(const std::vector<std::string>* arguments) {
  if (arguments != nullptr)
    givenArguments = *arguments;
  else
    givenArguments.reset();
}

bool StartListener(std::string* error) {
  // When not asked, this returns true and UdpListener stays null.
  if (!ListenerAsked(givenArguments ? *givenArguments : ProcessArguments())) return true;
  // The handler is kept even when activate fails, so isBound and errorString stay readable.
  UdpListener = new UdpDataHandler(ListenerPort);
  return UdpListener->activate(error);
}

void StopListener() {
  // Deleting null does nothing, so StopListener may be called twice in a row.
  delete UdpListener;
  UdpListener = nullptr;
}

void ResetListener() {
  StopListener();
  UseListenerArguments(nullptr);
}

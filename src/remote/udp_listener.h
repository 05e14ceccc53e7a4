// The UDP listener: started by the switch "\P" (either case) as the first argument, it binds
// UDP port 3004 on every local address and drops every datagram, on a thread of its own. It
// answers nothing and touches no state of the program. Plain sockets (Winsock on Windows).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

constexpr uint16_t ListenerPort = 3004;
constexpr int ListenerBufferSize = 65536;

class UdpDataHandler {
 public:
  explicit UdpDataHandler(uint16_t port);
  ~UdpDataHandler();
  UdpDataHandler(const UdpDataHandler&) = delete;
  UdpDataHandler& operator=(const UdpDataHandler&) = delete;

  // Binds the port and starts the listener thread; false with the system's error text.
  bool activate(std::string* error);
  bool isBound() const { return bound_; }
  const std::string& errorString() const { return error_; }

 private:
  void Listen();

  uint16_t port_;
  bool bound_ = false;
  std::string error_;
  intptr_t socket_ = -1;  // the bound socket, or -1
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// The one listener, null until started; also kept when the bind failed. Lives until the
// program ends.
extern UdpDataHandler* UdpListener;

// Whether an argument list (program name first) asks for the listener: its first argument
// after the program name is exactly "\P" or "\p". Further arguments do not count.
bool ListenerAsked(const std::vector<std::string>& arguments);

// The argument list StartListener reads: the process's own as it was started, or the list
// given here; nullptr goes back to the process's own. For tests.
void UseListenerArguments(const std::vector<std::string>* arguments);

// Starts the listener when the command line asks for it. False (with the system's error
// text) when the port cannot be bound; true otherwise, also when not asked.
bool StartListener(std::string* error);

// Ends the listener and releases its port. The program never does (the listener ends with
// the process); tests do, between cases.
void StopListener();
// No listener and the process's own arguments, as at program start.
void ResetListener();

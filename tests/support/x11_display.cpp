/*
 * Starts its own Xvfb, or opens an existing display by name, and looks for top-level windows there
 * by the caption the window system shows. It waits for windows to appear or go by polling every 50
 * ms, sends the close box's message, and uses xdotool and import as child processes for keys and
 * screenshots.
 */
#include "support/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

// CLOCK_MONOTONIC gives milliseconds that clock changes cannot move, which the waiting deadlines
// need.
int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

// The caption as the window system shows it: the UTF-8 _NET_WM_NAME, else WM_NAME.
std::string Caption(Display* d, Window w) {
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string caption;
  // The length is counted in 32-bit units, and only a UTF8_STRING result is taken.
  if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == utf8) {
    caption.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return caption;
  }
  // The property can come back with another type, and that data must still be freed.
  if (data != nullptr) XFree(data);
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name != nullptr) {
    caption = name;
    XFree(name);
  }
  return caption;
}

// Xlib's default handler ends the process. Returning 0 instead lets queries on windows that vanish
// in the meantime just fail.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Display::X11Display() {
  int fds[2];
  // Without a pipe there is no server, and display_ stays null.
  if (pipe(fds) != 0) return;
  server_ = std::make_unique<ChildProcess>();
  // -displayfd makes Xvfb choose a free display number and write it, followed by a newline, to
  // that descriptor.
  const bool started = server_->start(
      "/usr/bin/Xvfb", {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                        "-nolisten", "tcp", "-noreset"});
  // The parent's write end is closed, so the read sees end of file when the server exits without
  // writing.
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    return;
  }
  pollfd p{fds[0], POLLIN, 0};
  char number[32] = {};
  // Waits up to 10 seconds for the number; when none arrives, number stays empty.
  if (poll(&p, 1, 10'000) > 0) {
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    if (n > 0) number[n] = '\0';
  }
  close(fds[0]);
  // strcspn cuts the newline, e.g. "7\n" gives ":7".
  name_ = std::string(":") + std::string(number, strcspn(number, "\n"));
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(name_.c_str());
}

X11Display::X11Display(const std::string& existing) : name_(existing) {
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(name_.c_str());
}

X11Display::~X11Display() {
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_) {
    // The server gets SIGTERM and up to five seconds to exit.
    server_->signal(SIGTERM);
    server_->wait(5000);
  }
}

std::vector<Window> X11Display::windowsNamed(const std::string& caption) {
  std::vector<Window> found;
  if (display_ == nullptr) return found;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  // XSync first, so requests already queued on this connection have reached the server before the
  // tree is read.
  XSync(display_, False);
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
    return found;
  // Only direct children of the root that are mapped and viewable are checked.
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
    if (Caption(display_, children[i]) == caption) found.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

Window X11Display::waitForWindow(const std::string& caption, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  // Checks at least once, even with a zero timeout, and returns 0 when no window appeared in time.
  do {
    const std::vector<Window> w = windowsNamed(caption);
    if (!w.empty()) return w.front();
    usleep(50'000);
  } while (NowMs() < deadline);
  return 0;
}

bool X11Display::waitUntilGone(const std::string& caption, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  do {
    if (windowsNamed(caption).empty()) return true;
    usleep(50'000);
  } while (NowMs() < deadline);
  return false;
}

bool X11Display::pressKeys(Window window, const std::string& keys) {
  ChildProcess xdotool;
  // windowfocus --sync waits until the window has the focus, and then the keys are typed 50 ms
  // apart.
  if (!xdotool.start("/usr/bin/xdotool",
                     {"windowfocus", "--sync", std::to_string(window), "key", "--delay", "50",
                      keys},
                     {environment()}))
    return false;
  return xdotool.wait(10'000) && xdotool.exitCode() == 0;
}

void X11Display::closeWindow(Window window) {
  XEvent e{};
  // The WM_DELETE_WINDOW client message is what a window manager sends for a close box, so the
  // client handles it as the user closing the window.
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &e);
  XFlush(display_);
}

bool X11Display::screenshot(const std::string& path) {
  ChildProcess import;
  // import grabs the whole root window, and only a zero exit within 20 seconds counts as success.
  return import.start("/usr/bin/import", {"-window", "root", path}, {environment()}) &&
         import.wait(20'000) && import.exitCode() == 0;
}

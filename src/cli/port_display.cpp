/*
 * Keeps one process-wide display state that InstallPortDisplay resets and fills with a line per
 * port, and that ShowPortEvent updates from each worker event. On a stream that takes escapes and
 * is not quiet, the port lines form a block at the bottom. Lasting lines are written by lifting
 * that block off with cursor movements, printing the line and drawing the block again beneath it.
 * Without escapes, Step writes plain "name: text" lines instead. RedrawPorts limits how often
 * changed statuses are redrawn, and EndPortDisplay freezes the block so later output goes below
 * it.
 */
#include "cli/port_display.h"

#include <algorithm>

#include "cli/cli_view.h"
#include "platform/waiting.h"

namespace {

using nlohmann::json;

// Events only set changed; the block itself is redrawn by RedrawPorts at most once per 100 ms.
constexpr int64_t RedrawEveryUs = 100'000;
constexpr size_t LineWidth = 79;  // a line that wraps would throw the cursor movements off
constexpr int BarWidth = 20;

struct PortLine {
  std::string name;
  std::string status;  // what the port is doing, after its name
  // Starting at -1 makes the first progress event of a phase write a line, since percent / 10 is
  // never negative.
  int lastTenth = -1;  // plain lines: one per ten per cent of a phase
  std::string phase;
};

// The display: where it writes, how, and each port's line.
struct DisplayState {
  FILE* out = stdout;
  bool escapes = false;
  bool quiet = false;
  std::vector<PortLine> ports;
  size_t nameWidth = 0;
  // Lift moves the cursor up by exactly this count, so it must match the lines Draw printed; 0
  // means there is nothing to lift.
  size_t drawn = 0;  // lines of the block now on the terminal
  bool changed = false;
  bool ended = false;  // the block stays where it is; lines go below it
  int64_t lastDrawUs = 0;
};
// A single global: InstallPortDisplay replaces it wholesale, so only one display exists at a time.
DisplayState display;

std::string Cut(std::string text) {
  if (text.size() > LineWidth) text.resize(LineWidth);
  return text;
}

std::string Padded(const std::string& name) {
  // The min guards against a name longer than nameWidth; with nameWidth 6, "COM3" gets two spaces.
  return name + std::string(display.nameWidth - std::min(display.nameWidth, name.size()), ' ');
}

// Takes the block off the terminal, so that a lasting line can go where it stood.
void Lift() {
  if (display.drawn == 0) return;
  // \r goes to column 0, ESC[nA moves up over the drawn lines, and ESC[J clears from there to the
  // end of the screen.
  std::fprintf(display.out, "\r\x1b[%zuA\x1b[J", display.drawn);
  display.drawn = 0;
}

void Draw() {
  Lift();
  for (const PortLine& p : display.ports)
    std::fprintf(display.out, "%s\n", Cut(Padded(p.name) + "  " + p.status).c_str());
  std::fflush(display.out);
  // This count is only right because Cut keeps every line from wrapping.
  display.drawn = display.ports.size();
  display.changed = false;
  display.lastDrawUs = MonotonicUs();
}

// A line that stays: above the block on a terminal, else in the stream's order.
void Lasting(const std::string& text) {
  // Once the display has ended, or on a plain stream, lasting lines are simply appended.
  const bool block = display.escapes && !display.quiet && !display.ended;
  if (block) Lift();
  std::fprintf(display.out, "%s\n", text.c_str());
  std::fflush(display.out);
  if (block) Draw();
}

// A step worth a line of its own where lines do not rewrite themselves.
void Step(PortLine& p, const std::string& text) {
  if (!display.escapes && !display.quiet) Lasting(p.name + ": " + text);
}

std::string Bar(int64_t done, int64_t total) {
  // With done 300 and total 1000, this gives 300*20/1000 = 6 '#' and 14 '.'; a total of 0 gives an
  // empty bar.
  const int filled = total > 0 ? static_cast<int>(done * BarWidth / total) : 0;
  return "[" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + "]";
}

void Progress(PortLine& p, const json& e) {
  const std::string phase = e.value("phase", "");
  const int64_t done = e.value("done", int64_t{0});
  const int64_t total = e.value("total", int64_t{0});
  const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
  if (phase != p.phase) {
    p.phase = phase;
    p.lastTenth = -1;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%-7s %s %3d%%  %lld/%lld bytes", phase.c_str(),
                Bar(done, total).c_str(), percent, static_cast<long long>(done),
                static_cast<long long>(total));
  p.status = text;
  // One plain line per tenth crossed: a jump from 5% to 37% writes a single line, at 30%.
  if (percent / 10 != p.lastTenth) {
    p.lastTenth = percent / 10;
    std::snprintf(text, sizeof text, "%s %3d%%  %lld/%lld bytes", phase.c_str(), p.lastTenth * 10,
                  static_cast<long long>(done), static_cast<long long>(total));
    Step(p, text);
  }
}

void Result(PortLine& p, const json& e, const ResultTally& results) {
  const int code = e.value("code", -1);
  const std::string text = e.value("text", "");
  char line[320];
  std::snprintf(line, sizeof line, "Result: %s (exit %d: %s; %.1f s, %d frames, %d re-sends)",
                text.c_str(), code, e.value("meaning", "").c_str(), e.value("elapsed", 0.0),
                e.value("frames", 0), e.value("resends", 0));
  p.status = text + " (exit " + std::to_string(code) + ")";
  // The tally is added once more than one device is done, or once the event numbers its device
  // above 1.
  if (results.devices > 1 || e.value("device", 1) > 1)
    p.status += "; " + std::to_string(results.devices) + " done, " +
                std::to_string(results.programmed) + " programmed";
  // Results are written even when quiet, because Lasting ignores quiet except when deciding
  // whether to redraw the block.
  Lasting(p.name + ": " + line);
}

}  // namespace

void InstallPortDisplay(const std::vector<std::string>& ports, FILE* out, bool escapes,
                        bool quiet) {
  display = DisplayState{};
  display.out = out;
  display.escapes = escapes;
  display.quiet = quiet;
  for (const std::string& name : ports) {
    display.ports.push_back({name, "starting", -1, ""});
    display.nameWidth = std::max(display.nameWidth, name.size());
  }
  // Shows every port as "starting" before any event arrives.
  if (escapes && !quiet) Draw();
}

void ShowPortEvent(size_t port, const json& e, const ResultTally& results) {
  // An out-of-range port index is ignored.
  if (port >= display.ports.size()) return;
  PortLine& p = display.ports[port];
  const std::string kind = e.value("event", "");
  const std::string text = e.value("text", "");
  static const char* const shown[] = {"start", "wait",   "search", "device", "progress",
                                      "check", "result", "note",   "error"};
  // Unlisted kinds return before changed is set, so they never cause a redraw.
  if (std::find(std::begin(shown), std::end(shown), kind) == std::end(shown)) return;
  display.changed = true;
  if (kind == "start") {
    const std::string device = e.value("device", "");
    Step(p, "port " + p.name + (device.empty() || device == p.name ? "" : " (" + device + ")"));
  } else if (kind == "wait") {
    const std::string reason = e.value("reason", "");
    p.status = reason == "held"     ? "waiting for the port to be free"
               : reason == "denied" ? "waiting for permission to use the port"
                                    : "waiting for the port to appear";
    Step(p, p.status);
  } else if (kind == "search") {
    p.status = "searching: reset or power the device";
    p.phase.clear();
    Step(p, p.status);
  } else if (kind == "device") {
    const json& label = e["label"];
    p.status = "chip " + e.value("chip", "") + " (" +
               (label.is_string() ? label.get<std::string>() : std::string("unknown")) +
               "), bootloader " + std::to_string(e.value("bootloader", 0)) + ", board " +
               e.value("boardName", "");
    // On a terminal the device line stays above the block; otherwise Step writes it, except when
    // quiet.
    if (display.escapes && !display.quiet)
      Lasting(p.name + ": Device: " + p.status);
    else
      Step(p, "Device: " + p.status);
  } else if (kind == "progress") {
    Progress(p, e);
  } else if (kind == "check") {
    const json& passed = e["passed"];
    // A null passed means the check was never reached.
    const std::string outcome =
        passed.is_null() ? "not reached" : passed.get<bool>() ? "passed" : "refused";
    if (!display.quiet)
      Lasting(p.name + ": Check " + e.value("check", "") + ": " + outcome +
              (text.empty() ? "" : " (" + text + ")"));
  } else if (kind == "result") {
    Result(p, e, results);
  } else if (kind == "note") {
    p.status = text;
    Step(p, text);
  } else if (kind == "error") {
    // The status keeps only the first line of the error, while the lasting line carries the whole
    // text.
    p.status = text.substr(0, text.find('\n'));
    Lasting(p.name + ": " + text);
  }
}

void RedrawPorts() {
  if (!display.escapes || display.quiet || !display.changed) return;
  if (MonotonicUs() - display.lastDrawUs < RedrawEveryUs) return;
  Draw();
}

void ShowCommandLine(const std::string& text) { Lasting(text); }

void EndPortDisplay() {
  // Zeroing drawn afterwards keeps any later Lift from erasing the final block.
  if (display.escapes && !display.quiet && display.changed) Draw();
  display.drawn = 0;
  display.ended = true;
}

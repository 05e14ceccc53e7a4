// A command that programs several ports at once. The engine keeps its state per process, so
// each port gets a worker: this tool started again for that port alone (--worker), with its
// own search, result and --repeat loop, writing JSON Lines for the parent. The parent passes
// their events on (each names its port), shows one line per port, passes stop requests on,
// and ends with a summary per port and the exit code of the worst port.
#pragma once

#include <string>

#include "cli/options.h"

int RunSeveralPorts(const CliOptions& options, const std::string& argv0);

// The worse of two exit codes, in the order 2, 6, 130, 5, 3, 4, 7, 0: a device that may
// hold part of an image first, then a stopped one, then untouched ones, then a lost record.
int WorseExit(int a, int b);

// The trace file of one port: the port's name (reduced to letters, digits, '-' and '_')
// before the extension, "session.jsonl" -> "session.COM3.jsonl".
std::string PortTracePath(const std::string& trace, const std::string& port);

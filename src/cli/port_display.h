// What a command that programs several ports shows a person: on a terminal one line per
// port that rewrites itself (phase, bar, per cent, bytes), with each port's device, results
// and errors written above them as they come; into a file or a pipe one plain line per step,
// per ten per cent and per result, each beginning with its port.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_view.h"  // ResultTally

// ports: the names the lines begin with; escapes: the stream takes cursor movements (a
// terminal); quiet: results, errors and the summary only.
void InstallPortDisplay(const std::vector<std::string>& ports, FILE* out, bool escapes,
                        bool quiet);
// One event of the port's worker.
void ShowPortEvent(size_t port, const nlohmann::json& event, const ResultTally& results);
// Redraws the ports' lines when they changed (at most every 100 ms).
void RedrawPorts();
// A line of the command's own (the summary), written above the ports' lines.
void ShowCommandLine(const std::string& text);
// The ports' lines stay as they are; what follows starts below them.
void EndPortDisplay();

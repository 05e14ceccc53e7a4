// A benchmark's command line: its own options, then "--" and options for every tarvik-devsim
// it starts, whatever they look like.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Takes the simulator's options (those after "--") into *simulator; the count of arguments
// before "--", for the benchmark's own parser.
inline int SplitSimulatorArguments(int argc, char** argv, std::vector<std::string>* simulator) {
  char** const dashes =
      std::find_if(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--") == 0; });
  simulator->assign(dashes == argv + argc ? dashes : dashes + 1, argv + argc);
  return static_cast<int>(dashes - argv);
}

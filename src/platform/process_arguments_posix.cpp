/*
 * Reads /proc/self/cmdline whole and splits it at each NUL into the argument list.
 */
#include "platform/process_arguments.h"

#include <fstream>
#include <iterator>

std::vector<std::string> ProcessArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  // Every argument ends with a NUL.
  size_t start = 0;
  // Text after the last NUL is dropped; an unreadable file reads as empty and gives an empty list.
  for (size_t end = all.find('\0'); end != std::string::npos; end = all.find('\0', start)) {
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

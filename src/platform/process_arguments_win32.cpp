#include "platform/process_arguments.h"

#include <windows.h>
#include <shellapi.h>

std::vector<std::string> ProcessArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (list == nullptr) return arguments;
  for (int i = 0; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, list[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    if (size > 0)
      WideCharToMultiByte(CP_UTF8, 0, list[i], -1, argument.data(), size, nullptr, nullptr);
    argument.resize(argument.size() - 1);  // the NUL
    arguments.push_back(argument);
  }
  LocalFree(list);
  return arguments;
}

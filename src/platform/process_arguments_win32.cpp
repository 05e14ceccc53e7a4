/*
 * Splits the wide command line with CommandLineToArgvW, converts each argument to UTF-8 and frees
 * the array with LocalFree; a failed split gives an empty list.
 */
#include "platform/process_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text.h"

std::vector<std::string> ProcessArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (list == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8Text(list[i]));
  LocalFree(list);
  return arguments;
}

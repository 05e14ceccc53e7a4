// A console takes ANSI escape sequences once ENABLE_VIRTUAL_TERMINAL_PROCESSING is on
// (Windows 10 and later); older consoles refuse it.
#include "platform/terminal.h"

#include <io.h>
#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

bool TerminalTakesEscapes(FILE* stream) {
  if (!IsTerminal(stream)) return false;
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

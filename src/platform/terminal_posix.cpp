/*
 * On Linux every terminal is taken to understand ANSI escapes.
 */
#include "platform/terminal.h"

#include <unistd.h>

bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

bool TerminalTakesEscapes(FILE* stream) { return IsTerminal(stream); }

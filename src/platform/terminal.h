// Whether an output stream is a terminal, and whether it understands the cursor movements a
// display of several progress lines redraws itself with.
#pragma once

#include <cstdio>

bool IsTerminal(FILE* stream);
// A terminal that takes ANSI escape sequences (on Windows a console once virtual-terminal
// processing could be switched on).
bool TerminalTakesEscapes(FILE* stream);

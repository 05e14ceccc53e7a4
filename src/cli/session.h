// The headless tool: lists, one update, one device after another (--repeat), several ports
// at once; the exit code by outcome (cli/options.h).
#pragma once

int RunCli(int argc, char** argv);

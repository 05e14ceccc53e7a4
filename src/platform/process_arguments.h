// The process's own argument list, program name first, as the system started it (on Linux
// the kernel's copy, so that a toolkit taking its own options out of argv changes nothing;
// on Windows the command line split as the runtime splits it, in UTF-8).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProcessArguments();

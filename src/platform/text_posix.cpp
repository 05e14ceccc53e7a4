/*
 * Linux texts and paths are UTF-8 already and pass straight through.
 */
#include "platform/text.h"

#include <cstring>

std::string SystemErrorText(int code) { return std::strerror(code); }

FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

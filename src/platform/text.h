// The system's texts as UTF-8, the program's own encoding: its error messages, and files named
// by UTF-8 paths (on Windows through the wide functions, so that a path in any language opens).
#pragma once

#include <cstdio>
#include <string>

// The message of an error code as the system's calls give it: errno on Linux, GetLastError()
// or WSAGetLastError() on Windows. Without a full stop or line end.
std::string SystemErrorText(int code);

// std::fopen of a UTF-8 path; errno says why on failure.
FILE* OpenFile(const std::string& path, const char* mode);

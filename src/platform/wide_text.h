// On Windows only: the program's texts are UTF-8, Windows takes UTF-16 (the W functions).
#pragma once

#include <string>

std::wstring WideText(const std::string& utf8);
std::string Utf8Text(const std::wstring& wide);

/*
 * Converts between UTF-8 and UTF-16 for the wide Windows calls, and uses that conversion for
 * system error texts and for opening files. Each conversion asks for the needed length first, then
 * converts into a string of that size.
 */
#include "platform/text.h"

#include <windows.h>

#include "platform/wide_text.h"

std::wstring WideText(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  // A size of 0, from a failed count, gives an empty string.
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8Text(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

std::string SystemErrorText(int code) {
  wchar_t text[512] = L"";
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 static_cast<DWORD>(code), 0, text, sizeof text / sizeof text[0], nullptr);
  // Trailing line ends and full stops are cut, so a message ending in a full stop, carriage return
  // and line feed loses all three.
  std::string s = Utf8Text(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  // An unknown code leaves the buffer empty and gives "error " plus the number, as in error 5.
  return s.empty() ? "error " + std::to_string(code) : s;
}

FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WideText(path).c_str(), WideText(mode).c_str());
}

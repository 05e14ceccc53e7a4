// What both platforms' port namespaces share.
#include "serial/port_names.h"

// Index 32 gives "COM33".
std::string ComName(int index) { return index >= 0 ? "COM" + std::to_string(index + 1) : "-----"; }

int ComNameIndex(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < 3; ++i) {
    const char c = name[i];
    // Each letter may be upper or lower case on its own, so "cOm7" is accepted.
    if (c != "COM"[i] && c != "com"[i]) return -1;
  }
  const char* digits = name + 3;
  // Rejects a leading zero and a bare "COM".
  if (digits[0] < '1' || digits[0] > '9') return -1;
  int n = 0;
  for (int i = 0; digits[i] != '\0'; ++i) {
    // The digit limit keeps n within int: "COM7" gives 6.
    if (digits[i] < '0' || digits[i] > '9' || i >= ComNameMaxDigits) return -1;
    n = n * 10 + (digits[i] - '0');
  }
  return n - 1;
}

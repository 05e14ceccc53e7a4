/*
 * Logs serial traffic by wrapping the device backend's read and write. The wrappers write each
 * transfer as a JSON line and then pass it through. StartTrace opens the file and writes the
 * header. It copies the backend into `traced`, swaps in the two wrappers and installs the copy.
 * EndTrace uninstalls it and closes the file. Time stamps count from StartTrace.
 */
#include "records/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/serial_device.h"
#include "platform/text.h"
#include "platform/waiting.h"

namespace {

FILE* traceFile = nullptr;
int64_t startUs = 0;
SerialBackend traced;

std::string Hex(const uint8_t* bytes, int count) {
  static const char digits[] = "0123456789abcdef";
  // Two lowercase digits per byte, high nibble first: 0x5A gives "5a".
  std::string hex(static_cast<size_t>(count) * 2, '0');
  for (int i = 0; i < count; ++i) {
    hex[2 * i] = digits[bytes[i] >> 4];
    hex[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  return hex;
}

// One line per transfer, handed to the system at once: a run that is killed keeps its
// trace up to that moment.
void Record(const char* direction, const uint8_t* bytes, int count) {
  // Zero or negative counts are not logged: empty reads, failed reads, and everything while no
  // trace is open.
  if (traceFile == nullptr || count <= 0) return;
  std::fprintf(traceFile, "{\"us\":%lld,\"dir\":\"%s\",\"hex\":\"%s\"}\n",
               static_cast<long long>(MonotonicUs() - startUs), direction,
               Hex(bytes, count).c_str());
  std::fflush(traceFile);
}

int TracedRead(SerialHandle h, uint8_t* buffer, int capacity) {
  const int n = DeviceSerialBackend().read(h, buffer, capacity);
  Record("in", buffer, n);
  return n;
}

int TracedWrite(SerialHandle h, const uint8_t* bytes, int count, int timeoutMs) {
  // The write is logged before it is passed on, whether or not it then succeeds.
  Record("out", bytes, count);  // in the order the line sees it: before the answer
  return DeviceSerialBackend().write(h, bytes, count, timeoutMs);
}

}  // namespace

bool StartTrace(const std::string& path, const std::string& identity, const std::string& port,
                std::string* error) {
  traceFile = OpenFile(path, "w");
  if (traceFile == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const nlohmann::json header = {{"trace", 1}, {"identity", identity}, {"port", port}};
  std::fprintf(traceFile, "%s\n", header.dump().c_str());
  std::fflush(traceFile);
  startUs = MonotonicUs();
  // Copies the whole backend, so members other than read and write behave as the device's own.
  traced = DeviceSerialBackend();
  traced.read = TracedRead;
  traced.write = TracedWrite;
  InstallSerialBackend(&traced);
  return true;
}

void EndTrace() {
  if (traceFile == nullptr) return;
  // Uninstalled before the file closes, so no traced call can reach a closed file.
  InstallSerialBackend(nullptr);
  std::fclose(traceFile);
  traceFile = nullptr;
}

// Appends COUNT lines to a board record as the tools do, each naming this writer and its
// number: record_writer FILE WRITER COUNT. The record test runs several at once.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/board_record.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: record_writer FILE WRITER COUNT\n");
    return 2;
  }
  std::string error;
  if (!OpenRecord(argv[1], {{"writer", argv[2]}}, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    DeviceOutcome o;
    o.startUnixMs = UnixNowMs();
    o.port = std::string("W") + argv[2];
    o.device = "/dev/null";
    o.frames = i;
    o.resultText = " Program, \"OK\" ";  // every character a field can be split at
    if (!RecordDevice(o, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

// One record file, many writers at once, as four tools on one line write it: no line lost,
// none torn, one header.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/csv_fields.h"
#include "support/scratch_dir.h"

namespace {

// A helper executable that appends lines to a record the way the tools do.
const std::string Writer = TARVIK_BINARY_DIR "/tests/tarvik-test-record-writer";

TEST(RecordFile, FourWritersAppendAThousandLinesWithNoneLostOrTorn) {
  constexpr int Writers = 4, Each = 250;
  ScratchDir dir;
  const std::string path = dir.file("line.csv");
  ChildProcess writers[Writers];
  for (int w = 0; w < Writers; ++w)
    ASSERT_TRUE(writers[w].start(Writer, {path, std::to_string(w), std::to_string(Each)}));
  for (ChildProcess& w : writers) {
    ASSERT_TRUE(w.wait(120'000));
    EXPECT_EQ(w.exitCode(), 0);
  }
  std::ifstream file(path);
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  const std::vector<std::string> header = CsvFields(line);
  ASSERT_EQ(header.front(), "start");
  ASSERT_EQ(header.back(), "writer");
  // Fixed zero-based positions: port at 2, frames at 15, result at 17.
  const size_t port = 2, frames = 15, result = 17;
  ASSERT_EQ(header[port], "port");
  ASSERT_EQ(header[frames], "frames");
  std::set<std::pair<std::string, int>> seen;
  int lines = 0;
  while (std::getline(file, line)) {
    ++lines;
    const std::vector<std::string> fields = CsvFields(line);
    ASSERT_EQ(fields.size(), header.size()) << "line " << lines + 1 << ": " << line;
    // The result text holds spaces, a comma and quotes, and must come back whole after CSV
    // parsing.
    EXPECT_EQ(fields[result], " Program, \"OK\" ");
    EXPECT_EQ(fields[port], "W" + fields.back());
    // Each writer numbers its frames 0 to 249, so a port and frames pair seen twice means a
    // duplicated line. 4 × 250 = 1000 distinct pairs are expected.
    EXPECT_TRUE(seen.insert({fields[port], std::stoi(fields[frames])}).second) << line;
  }
  EXPECT_EQ(lines, Writers * Each);
  EXPECT_EQ(seen.size(), static_cast<size_t>(Writers * Each));
}

}  // namespace

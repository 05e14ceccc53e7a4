// Loading a trace for replay: a last line cut without its end (the traced tool was killed)
// is left out, anything else that is not a trace line is refused with its line number.
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "sim/replay.h"
#include "support/scratch_dir.h"

namespace {

const std::string Header = R"({"v":1,"release":"KAP DL 01.24.04.00","port":"COM1"})";
const std::string Out = R"({"us":10,"dir":"out","hex":"c5"})";
const std::string In = R"({"us":20,"dir":"in","hex":"4b"})";

TEST(ReplayLoad, LeavesOutOnlyACutLastLine) {
  const struct {
    const char* name;
    std::string text;
    bool loads;
    int cutLine;
    size_t steps;
    const char* error;
  } cases[] = {
      {"whole", Header + "\n" + Out + "\n" + In + "\n" + Out + "\n", true, 0, 2, ""},
      {"last line cut", Header + "\n" + Out + "\n" + In + "\n" + Out.substr(0, 9), true, 4, 1, ""},
      {"broken line inside", Header + "\n" + Out.substr(0, 9) + "\n" + In + "\n", false, 0, 0,
       ":2: not a JSON object"},
      {"broken last line with its end", Header + "\n" + Out + "\n" + In.substr(0, 9) + "\n", false,
       0, 0, ":3: not a JSON object"},
      {"bad hex", Header + "\n" + R"({"us":1,"dir":"out","hex":"c"})" + "\n", false, 0, 0,
       ":2: bad hex"},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("trace.jsonl");
    std::ofstream(path, std::ios::trunc) << c.text;
    devsim::Replay replay;
    std::string error;
    ASSERT_EQ(replay.load(path, &error), c.loads) << error;
    if (c.loads) {
      EXPECT_EQ(replay.cutLine(), c.cutLine);
      EXPECT_EQ(replay.steps(), c.steps);
    } else {
      EXPECT_EQ(error, path + c.error);
    }
  }
}

}  // namespace

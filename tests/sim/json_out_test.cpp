// The simulator's JSON: the shape its readers take apart, and texts escaped whatever they hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/json_out.h"

namespace {

devsim::TranscriptEntry Block() {
  devsim::TranscriptEntry e;
  e.device = 2;
  e.frame = 7;
  e.kind = "block";
  // 0xFFFFFF00 must print as the unsigned 4294967040.
  e.address = 0xFFFFFF00u;
  e.length = 64;
  e.checksumOk = false;
  e.answer = "N";
  e.timeUs = 1234;
  e.answerUs = 1300;
  return e;
}

TEST(SimJson, TranscriptLinesAndTheReportKeepTheirShape) {
  devsim::TranscriptEntry e = Block();
  EXPECT_EQ(devsim::TranscriptJson(e),
            R"({"device":2,"frame":7,"kind":"block","address":4294967040,"length":64,)"
            R"("checksumOk":false,"answer":"N","timeUs":1234,"answerUs":1300})");
  // Never marks an answer that did not come and prints as null.
  e.answerUs = devsim::Never;
  EXPECT_NE(devsim::TranscriptJson(e).find(R"("timeUs":1234,"answerUs":null})"), std::string::npos);

  // A default Config gives one device with nothing counted, and true appears as hungUp.
  const devsim::Device device(devsim::Config{});
  EXPECT_EQ(devsim::ReportJson(device, true),
            R"({"devices":1,"devicesStarted":1,"frames":0,"bytesToDevice":0,"bytesFromDevice":0,)"
            R"("physicalLimitUs":0,"sessionUs":0,"hungUp":true})");
}

TEST(SimJson, TextsAreEscaped) {
  devsim::TranscriptEntry e = Block();
  e.kind = "a \"quoted\" \\ word\n";
  // Control bytes and the newline must be escaped, so the line stays one line and parses back to
  // the same text.
  e.answer = std::string("\x01\x1F", 2) + "K";
  const std::string line = devsim::TranscriptJson(e);
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
  // With exceptions off, a parse failure gives a discarded value instead of throwing.
  const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << line;
  EXPECT_EQ(parsed["kind"], e.kind);
  EXPECT_EQ(parsed["answer"], e.answer);

  // A byte that is no UTF-8 still gives valid JSON.
  e.answer = "\xFF";
  // The parser refuses invalid UTF-8 in strings, so this passes only if the 0xFF byte is written
  // in a form it accepts.
  EXPECT_FALSE(nlohmann::json::parse(devsim::TranscriptJson(e), nullptr, false).is_discarded());
}

}  // namespace

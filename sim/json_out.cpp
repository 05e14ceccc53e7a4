#include "sim/json_out.h"

#include <nlohmann/json.hpp>

namespace devsim {

namespace {

using Json = nlohmann::ordered_json;  // keys in the order written

// One line of compact JSON. Texts are escaped; a byte that is not UTF-8 becomes U+FFFD
// rather than an exception.
std::string Text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string TranscriptJson(const TranscriptEntry& e) {
  Json line;
  line["device"] = e.device;
  line["frame"] = e.frame;
  line["kind"] = e.kind;
  line["address"] = e.address;
  line["length"] = e.length;
  line["checksumOk"] = e.checksumOk;
  line["answer"] = e.answer;
  line["timeUs"] = e.timeUs;
  line["answerUs"] = e.answerUs == Never ? Json(nullptr) : Json(e.answerUs);
  return Text(line);
}

std::string ReportJson(const Device& device, bool hungUp) {
  const Stats s = device.stats();
  Json report;
  report["devices"] = device.deviceCount();
  report["devicesStarted"] = s.devicesStarted;
  report["frames"] = s.frames;
  report["bytesToDevice"] = s.bytesToDevice;
  report["bytesFromDevice"] = s.bytesFromDevice;
  report["physicalLimitUs"] = s.physicalLimitUs;
  report["sessionUs"] = s.sessionUs();
  report["hungUp"] = hungUp;
  return Text(report);
}

}  // namespace devsim

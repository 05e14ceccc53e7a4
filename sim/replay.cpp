/*
 * Plays a recorded trace back as the device side of a session. load turns the trace's JSON lines
 * into steps; each step holds one traced host write and the device bytes that followed it, with
 * their delays. hostWrite gathers host bytes until they cover the next step's write, counts that
 * write as matched or differing, and queues the step's answers at the write's time plus their
 * delays. hostRead hands out queued bytes whose time has come, and nextArrivalUs tells the driver
 * when the next one is due. All times are microseconds supplied by the caller.
 */
#include "sim/replay.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sim/config.h"

namespace devsim {

namespace {

// Reads two hex digits per byte, in either case. For example "0aFf" gives {0x0a, 0xff}. An odd
// length or any other character returns false, possibly leaving out partly filled.
bool FromHex(const std::string& hex, std::vector<uint8_t>* out) {
  if (hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (size_t j = i; j < i + 2; ++j) {
      const char c = hex[j];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    out->push_back(static_cast<uint8_t>(value));
  }
  return true;
}

}  // namespace

bool Replay::load(const std::string& path, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  steps_.clear();
  cutLine_ = 0;
  std::string line;
  int64_t lastOutUs = 0;
  // Lines are counted from 1, so error texts and cutLine name the line as an editor counts it.
  for (int number = 1; std::getline(file, line); ++number) {
    // With exceptions off, a line that fails to parse comes back as a discarded value instead of
    // throwing.
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    const auto where = [&] { return path + ":" + std::to_string(number); };
    // Only an unparsable line read at end of file counts as cut off; an unparsable line before it
    // fails the whole load.
    if (entry.is_discarded() && file.eof()) {
      // The last line without its end: the traced tool was killed while writing it.
      cutLine_ = number;
      break;
    }
    if (entry.is_discarded() || !entry.is_object()) {
      *error = where() + ": not a JSON object";
      return false;
    }
    // Objects without "dir" are skipped and make no step.
    if (!entry.contains("dir")) continue;  // the header
    std::vector<uint8_t> bytes;
    // An absent or empty "hex" leaves bytes empty, so a step may carry an empty write or an empty
    // answer.
    if (!entry.value("hex", std::string()).empty() &&
        !FromHex(entry.value("hex", std::string()), &bytes)) {
      *error = where() + ": bad hex";
      return false;
    }
    const int64_t us = entry.value("us", int64_t{0});
    const std::string dir = entry.value("dir", std::string());
    if (dir == "out") {
      steps_.push_back({bytes, {}});
      lastOutUs = us;
    } else if (dir == "in" && !steps_.empty()) {
      steps_.back().in.emplace_back(std::max<int64_t>(0, us - lastOutUs), bytes);
    }
  }
  return true;
}

void Replay::hostWrite(const uint8_t* data, size_t n, int64_t tUs) {
  pending_.insert(pending_.end(), data, data + n);
  // One host write may cover several traced writes, so steps are consumed in a loop until the
  // pending bytes run out or fall short.
  while (!pending_.empty()) {
    // Past the trace's end, all remaining pending bytes count as one extra write and are dropped.
    if (next_ >= steps_.size()) {
      ++extra_;
      pending_.clear();
      return;
    }
    const Step& step = steps_[next_];
    // Bytes are only compared at full length. A traced 8-byte write that arrives as 5 bytes and
    // then 3 is judged on the second call.
    if (pending_.size() < step.out.size()) return;  // the rest of the write is still coming
    if (std::equal(step.out.begin(), step.out.end(), pending_.begin()))
      ++matched_;
    else
      ++differing_;
    // The traced length is consumed even when the bytes differ, so the following steps stay
    // aligned by length.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(step.out.size()));
    // Answers are timed from the write that completed the step, not from the write that began it.
    for (const auto& [delayUs, bytes] : step.in)
      for (uint8_t b : bytes) toHost_.emplace_back(tUs + delayUs, b);
    // The stable sort keeps bytes with equal times in their queued order, so one answer's bytes
    // never swap.
    std::stable_sort(toHost_.begin(), toHost_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ++next_;
  }
}

size_t Replay::hostRead(uint8_t* out, size_t cap, int64_t tUs) {
  size_t n = 0;
  // The queue is sorted, so the first byte not yet due ends the read.
  while (n < cap && !toHost_.empty() && toHost_.front().first <= tUs) {
    out[n++] = toHost_.front().second;
    toHost_.pop_front();
  }
  return n;
}

int64_t Replay::nextArrivalUs() const { return toHost_.empty() ? Never : toHost_.front().first; }

}  // namespace devsim

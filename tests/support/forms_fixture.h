// The forms' tests: the real forms over a recording kit (no toolkit), the real channel and
// engine against the in-process simulated device in virtual time, the settings in memory and
// a port listing of the test's own. Every test starts as the program does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/kit.h"
#include "serial/port_discovery.h"
#include "support/memory_stores.h"
#include "support/recording_kit.h"
#include "support/sim_link.h"

class FormsTest : public testing::Test {
 public:
  // A device with a V record, its answers timed as on a real line: chip 0x48 (18F26k80,
  // image slot 9) by default.
  static devsim::Config Device(uint8_t chip = 0x48, uint8_t version = 5);

 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh start within one test, for tables of cases.
  void restart() {
    TearDown();
    SetUp();
  }

  // Creates a form as the start-up does (the test fails when it cannot), and shows it.
  void make(FormId form);
  void open(FormId form);

  // The device on the line from now on.
  devsim::Device& connect(devsim::Config config);

  RecordingKit kit;
  SimLink link;
};

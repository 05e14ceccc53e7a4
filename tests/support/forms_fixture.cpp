/*
 * Gives each forms test the program's start-up state. Program state is reset, the settings and
 * port listing become empty in-memory stores, and the simulated link is emptied. TearDown puts the
 * system's stores back.
 */
#include "support/forms_fixture.h"

#include <utility>

#include "forms/forms.h"
#include "forms/program.h"
#include "settings/settings.h"
#include "support/memory_stores.h"

namespace {

void ResetEverything() {
  ResetProgramState();  // the forms go, every port closes
  InstallMemorySettings();
  InstallListedPorts();
}

}  // namespace

void FormsTest::SetUp() {
  ResetEverything();
  link.disconnect();
  link.setPortPresent(true);
  link.forgetWrites();
}

void FormsTest::TearDown() {
  ResetEverything();
  UninstallMemorySettings();
  UninstallListedPorts();
}

void FormsTest::make(FormId form) { ASSERT_TRUE(CreateForm(form)); }

void FormsTest::open(FormId form) {
  make(form);
  kit::ShowForm(form);
}

devsim::Device& FormsTest::connect(devsim::Config config) {
  link.connect(std::move(config));
  return *link.device();
}

devsim::Config FormsTest::Device(uint8_t chip, uint8_t version) {
  devsim::Config c;
  c.chips = {chip};
  c.version = version;
  c.timeModel = true;
  return c;
}

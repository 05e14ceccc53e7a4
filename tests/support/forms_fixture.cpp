#include "support/forms_fixture.h"

#include <map>
#include <utility>

#include "forms/forms.h"
#include "forms/program.h"
#include "settings/settings.h"

namespace {

std::map<std::pair<uint8_t, std::string>, std::string> storedValues;
std::vector<PortCandidate> listedPorts;

std::string ReadStored(const char* name, uint8_t root) {
  auto it = storedValues.find({root, name});
  return it != storedValues.end() ? it->second : "";
}

void WriteStored(const char* name, const char* value, uint8_t root) {
  storedValues[{root, name}] = value;
}

const SettingsStore MemoryStore = {ReadStored, WriteStored};

bool ListedPorts(std::vector<PortCandidate>* out) {
  *out = listedPorts;
  return true;
}

void ResetEverything() {
  ResetProgramState();  // the forms go, every port closes
  storedValues.clear();
  listedPorts.clear();
  InstallSettingsStore(&MemoryStore);
  InstallPortEnumeration(ListedPorts);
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
  InstallSettingsStore(nullptr);
  InstallPortEnumeration(nullptr);
}

void FormsTest::make(FormId form) { ASSERT_TRUE(CreateForm(form)); }

void FormsTest::open(FormId form) {
  make(form);
  kit::ShowForm(form);
}

void FormsTest::Remember(uint8_t root, const char* value) { WriteSetting("com", value, root); }

std::string FormsTest::Remembered(uint8_t root) { return ReadSetting("com", root); }

void FormsTest::UsePorts(std::vector<PortCandidate> ports) { listedPorts = std::move(ports); }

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

// The release's MSI under Wine, as a user or an administrator's script installs it: silently
// into Program Files\Tarvik\<release>, with an uninstall entry named after the release and
// carrying the program's version; the installed tool updates a device; an earlier build of
// the same release is replaced; uninstalling removes it all. Skipped unless tools/test-windows
// names the MSI (TARVIK_WINDOWS_MSI, and TARVIK_WINDOWS_EARLIER_MSI for an earlier build).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/devsim_process.h"
#include "support/scratch_dir.h"
#include "wine/wine_support.h"

namespace {

const std::string Release = "tarvik-kap-dl-01.24.04.00";
const std::string Title = "Tarvik KAP DL 01.24.04.00";  // as the Linux menu entry
constexpr int Port = 12;

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

class Installer : public testing::Test {
 protected:
  void SetUp() override {
    if (!wine.complete() || msi.empty())
      GTEST_SKIP() << "no MSI to try (tools/test-windows runs these)";
    mkdir(dir.file("ports").c_str(), 0700);
  }
  // Whatever a failed test left installed goes (an uninstall of what is not there fails
  // harmlessly).
  void TearDown() override {
    if (!link.empty()) unlink(link.c_str());
    if (!wine.complete()) return;
    for (const std::string& package : {msi, earlier})
      if (!package.empty() && Exists(installed())) run("msiexec", {"/x", "Z:" + package, "/qn"});
  }
  // Runs a Windows program to its end: its exit code, and its output lines without the
  // console's \r.
  int run(const std::string& program, const std::vector<std::string>& args,
          std::vector<std::string>* lines = nullptr) {
    ChildProcess p;
    EXPECT_TRUE(wine.start(p, program, args));
    std::string line;
    while (p.readLine(&line, 120'000)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (lines != nullptr) lines->push_back(line);
    }
    EXPECT_TRUE(p.wait(120'000)) << program << " did not end";
    return p.exitCode();
  }
  std::string installed(const std::string& name = "") const {
    return wine.prefix + "/drive_c/Program Files/Tarvik/" + Release + (name.empty() ? "" : "/" + name);
  }
  // The uninstall entries of the release: for each, its DisplayName and DisplayVersion lines.
  std::vector<std::vector<std::string>> uninstallEntries() {
    std::vector<std::string> lines;
    run("reg", {"query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "/s"},
        &lines);
    lines.push_back("HKEY_");  // ends the last key
    std::vector<std::vector<std::string>> entries;
    std::vector<std::string> entry;
    for (const std::string& line : lines) {
      if (line.rfind("HKEY_", 0) == 0) {
        if (!entry.empty() && entry.front().find(Title) != std::string::npos) entries.push_back(entry);
        entry.clear();
      } else if (line.find("DisplayName") != std::string::npos) {
        entry.insert(entry.begin(), line);
      } else if (line.find("DisplayVersion") != std::string::npos) {
        entry.push_back(line);
      }
    }
    return entries;
  }

  const WineSetup wine = WineFromEnvironment();
  const std::string msi = EnvironmentValue("TARVIK_WINDOWS_MSI");
  const std::string earlier = EnvironmentValue("TARVIK_WINDOWS_EARLIER_MSI");
  ScratchDir dir;
  std::string link;
};

TEST_F(Installer, InstallsSilentlyRunsAndUninstalls) {
  ASSERT_EQ(run("msiexec", {"/i", "Z:" + msi, "/qn"}), 0);
  const std::string tool = installed(Release + "-cli.exe");
  ASSERT_TRUE(Exists(tool)) << tool;
  const std::vector<std::vector<std::string>> entries = uninstallEntries();
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].size(), 2u);
  EXPECT_NE(entries[0][1].find(TARVIK_MSI_VERSION), std::string::npos) << entries[0][1];

  std::vector<std::string> lines;
  EXPECT_EQ(run(tool, {"--version"}, &lines), 0);
  EXPECT_FALSE(lines.empty());
  DevsimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.start({dir.file("ports"), "COM" + std::to_string(Port), "", {"--chip", "0x48"}, {}}, &error))
      << error;
  link = LinkComPort(wine.prefix, Port, sim.ptsPath());
  ASSERT_NE(link, "");
  lines.clear();
  EXPECT_EQ(run(tool, {"-p", "COM" + std::to_string(Port), "--json"}, &lines), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("\"text\":\"Program OK\""), std::string::npos) << lines.back();

  ASSERT_EQ(run("msiexec", {"/x", "Z:" + msi, "/qn"}), 0);
  EXPECT_FALSE(Exists(installed())) << "the release's folder stays";
  EXPECT_TRUE(uninstallEntries().empty());
}

// Every build of a release upgrades the same product: the later build replaces the earlier
// one, so that one entry stays, and uninstalling it leaves nothing behind.
TEST_F(Installer, ALaterBuildReplacesAnEarlierOne) {
  if (earlier.empty()) GTEST_SKIP() << "no earlier build named";
  ASSERT_EQ(run("msiexec", {"/i", "Z:" + earlier, "/qn"}), 0);
  ASSERT_EQ(uninstallEntries().size(), 1u);
  ASSERT_EQ(run("msiexec", {"/i", "Z:" + msi, "/qn"}), 0);
  EXPECT_EQ(uninstallEntries().size(), 1u);
  EXPECT_TRUE(Exists(installed(Release + "-cli.exe")));
  ASSERT_EQ(run("msiexec", {"/x", "Z:" + msi, "/qn"}), 0);
  EXPECT_TRUE(uninstallEntries().empty());
  EXPECT_FALSE(Exists(installed()));
}

}  // namespace

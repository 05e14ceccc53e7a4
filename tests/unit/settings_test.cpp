/*
 * Tests of the settings store and the remembered port. Each SettingsStore test points QSettings'
 * user-scope native files at a fresh temporary folder, so WriteSetting and ReadSetting land in
 * per-root files there. The tests cover how SettingNumber reads stored text, that each root keeps
 * its own file and ignores QSettings' fallback files, and that damaged values read as empty. They
 * also check how LoadRememberedPort and LoadRememberedPortLoader set CurrentPort and OpenedPort
 * from the stored "com" value, and that CloseAndRememberPort writes CurrentPort back. CurrentPort
 * and OpenedPort are globals, so each case sets or reloads them before checking.
 */
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "serial/channel.h"
#include "serial/remembered_port.h"
#include "settings/settings.h"

namespace {

// Points the user-scope settings at a fresh folder for each test.
class SettingsStore : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // setPath must come before any setting is written, so every user-scope QSettings made
    // afterwards resolves into dir_.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
  }
  QString file(const char* relative) const { return dir_.filePath(relative); }
  void writeFile(const char* relative, const QByteArray& content) const {
    // Makes the parent folders first, so a root's file in a subfolder can be written before the
    // store has made it.
    QDir(dir_.path()).mkpath(QFileInfo(file(relative)).path());
    QFile f(file(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QTemporaryDir dir_;
};

TEST(SettingNumber, ReadsBlanksSignAndDigitsUpToTheFirstOther) {
  const struct {
    const char* text;
    int16_t low16;
  } cases[] = {
      {"0", 0},        {"4", 4},         {" 7x", 7},     {"-2", -2},       {"-1", -1},
      {"", 0},         {"abc", 0},       {"+5", 5},      {"  -0012", -12}, {"12 3", 12},
      {"x12", 0},      {"65536", 0},     {"70000", 4464}, {"32768", -32768},
      {"99999999999", static_cast<int16_t>(99999999999LL & 0xFFFF)},
  };
  // Compared as int16_t, so values past 16 bits wrap: 70000 − 65536 = 4464, 65536 gives 0 and
  // 32768 gives -32768. Leading blanks and one sign are read, then digits up to the first other
  // character, so "12 3" gives 12. Text with no digits gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int16_t>(SettingNumber(c.text)), c.low16) << '"' << c.text << '"';
}

TEST_F(SettingsStore, EachRootHasItsOwnFile) {
  WriteSetting("com", "3", UpdaterSettings);
  WriteSetting("com", "5", UpgradeSettings);
  WriteSetting("com", "7", LoaderSettings);
  EXPECT_TRUE(QFile::exists(file("Korvex/Tarvik.conf")));
  EXPECT_TRUE(QFile::exists(file("Ostrana/Upgrade.conf")));
  EXPECT_TRUE(QFile::exists(file("Venkor/Loader.conf")));
  EXPECT_EQ(ReadSetting("com", UpdaterSettings), "3");
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "5");
  EXPECT_EQ(ReadSetting("com", LoaderSettings), "7");
  EXPECT_EQ(ReadSetting("com", 9), "3");  // any other root is the Updater's
  EXPECT_EQ(ReadSetting("other", UpgradeSettings), "");
}

TEST_F(SettingsStore, OnlyTheWindowsOwnFileIsRead) {
  // Files QSettings would fall back to: the organisation's own, and the system-wide ones.
  QTemporaryDir system;
  ASSERT_TRUE(system.isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
  writeFile("Ostrana.conf", "[General]\ncom=7\n");
  QDir().mkpath(system.filePath("Ostrana"));
  for (const char* name : {"Ostrana.conf", "Ostrana/Upgrade.conf"}) {
    QFile f(system.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\ncom=8\n");
  }
  // Both fallback files hold com, yet nothing is read, so ReadSetting consults only the root's own
  // user file.
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "");
  WriteSetting("com", "3", UpgradeSettings);
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "3");
  // Puts the system scope back on Qt's own path so later tests do not read this folder, which is
  // deleted at the end of the test.
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                     QLibraryInfo::path(QLibraryInfo::SettingsPath));
}

TEST_F(SettingsStore, AValueThatIsNotAPlainStringReadsAsEmptyAndIsRewritten) {
  const QByteArray bad[] = {
      "[General]\ncom=1, 2\n",          // a list
      "[General]\ncom=@ByteArray(4)\n", // a byte array
      "[General]\ncom=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n",  // a number
      "[General\ncom=4\n",            // a file that cannot be parsed
  };
  // Each damaged file loads as if nothing were stored (current 0, opened -1). The later write must
  // replace it so the read gives "6".
  for (const QByteArray& content : bad) {
    writeFile("Ostrana/Upgrade.conf", content);
    LoadRememberedPort(UpgradeSettings);  // as a window does at creation
    EXPECT_EQ(CurrentPort, 0) << content.constData();
    EXPECT_EQ(OpenedPort, -1) << content.constData();
    WriteSetting("com", "6", UpgradeSettings);
    EXPECT_EQ(ReadSetting("com", UpgradeSettings), "6") << content.constData();
  }
}

TEST_F(SettingsStore, RememberedPortAtWindowCreation) {
  const struct {
    const char* stored;  // nullptr: never written
    uint8_t root;
    int16_t current, opened;
    bool loaderValid;
  } cases[] = {
      {nullptr, UpgradeSettings, 0, -1, false}, {"4", UpgradeSettings, 4, 3, false},
      {" 7x", UpdaterSettings, 7, 6, false},    {nullptr, LoaderSettings, 0, -1, false},
      {"4", LoaderSettings, 4, 5, true},        {"-2", LoaderSettings, -2, -1, false},
      {"-1", LoaderSettings, -1, 0, true},      {"32767", LoaderSettings, 32767, -32768, false},
  };
  // All three roots' files go first, so no value from an earlier case leaks in. OpenedPort is
  // CurrentPort − 1 for the other roots ("4" gives 3) but CurrentPort + 1 for the Loader ("4"
  // gives 5). For the Loader, 32767 + 1 wraps to -32768 and is reported invalid.
  for (const auto& c : cases) {
    QFile::remove(file("Ostrana/Upgrade.conf"));
    QFile::remove(file("Korvex/Tarvik.conf"));
    QFile::remove(file("Venkor/Loader.conf"));
    if (c.stored != nullptr) WriteSetting("com", c.stored, c.root);
    if (c.root == LoaderSettings) {
      EXPECT_EQ(LoadRememberedPortLoader(), c.loaderValid) << (c.stored ? c.stored : "-");
    } else {
      LoadRememberedPort(c.root);
    }
    EXPECT_EQ(CurrentPort, c.current) << (c.stored ? c.stored : "-");
    EXPECT_EQ(OpenedPort, c.opened) << (c.stored ? c.stored : "-");
  }
}

TEST_F(SettingsStore, ClosingWritesTheCurrentPortWhateverHappened) {
  CurrentPort = 12;
  OpenedPort = 3;
  // The current port is written whatever OpenedPort holds, even -1. A Loader write never creates
  // the Updater root's file.
  CloseAndRememberPort(UpgradeSettings);
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "12");
  CurrentPort = -1;
  CloseAndRememberPort(LoaderSettings);
  EXPECT_EQ(ReadSetting("com", LoaderSettings), "-1");
  EXPECT_FALSE(QFile::exists(file("Korvex/Tarvik.conf")));
}

}  // namespace

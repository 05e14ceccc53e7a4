/*
 * Takes the build's identity, or a fixed text when there is none, and picks the main window from
 * the product codes it contains. It also composes the window titles and the version caption from
 * the display identity and the build date and time.
 */
#include "catalogue/identity.h"

#include <cstring>

#include "catalogue/build_data.h"

namespace {

// A case-sensitive substring test.
bool Contains(const char* text, const char* code) { return std::strstr(text, code) != nullptr; }

bool ContainsAny(const char* text, std::initializer_list<const char*> codes) {
  for (const char* code : codes)
    if (Contains(text, code)) return true;
  return false;
}

}  // namespace

const char* ProductIdentity() { return BuildIdentity; }

const char* DisplayIdentity() {
  const char* identity = ProductIdentity();
  // Used when the build carries no identity, so callers never receive null.
  return identity != nullptr ? identity : "LNK88.2 00.04";
}

bool IdentityHas(const char* code) { return Contains(DisplayIdentity(), code); }

MainWindow ChooseMainWindow(const char* identity) {
  if (identity == nullptr) return MainWindow::Updater;
  // Upgrade codes are tested first, so an identity holding both an Upgrade and a Loader code
  // selects Upgrade.
  if (ContainsAny(identity, {"KAP", "DEX", "LOM", "PURGE", "NAV", "ORB"})) return MainWindow::Upgrade;
  // An identity containing "VT720" is never Loader, even though it also contains "VT"; it falls
  // through to Updater.
  if (!Contains(identity, "VT720") &&
      ContainsAny(identity, {"VT", "HUB", "QIX", "MIRAC", "MIRAL", "J.", "F.", "FJ."}))
    return MainWindow::Loader;
  return MainWindow::Updater;
}

std::string UpdaterTitle() {
  return std::string("Updater 2.7") + " - " + DisplayIdentity() + "   [ " + BuildDate + " ]";
}

std::string LoaderTitle() {
  return std::string("Loader 1.0") + " -   " + DisplayIdentity() + "   - " + BuildDate;
}

std::string UpgradeTitle() {
  return std::string("Upgrade 1.1") + " -   " + DisplayIdentity() + "   - " + BuildDate;
}

std::string VersionDialogCaption(const std::string& identityLabel) {
  return identityLabel + "   [ " + BuildTime + " - " + BuildDate + " ]";
}

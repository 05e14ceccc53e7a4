// The product identity of the build, the main window it selects, and the fixed
// texts composed from it (window titles, version dialog caption).
#pragma once

#include <string>

#include "view/view.h"  // MainWindow

// The build's identity, or nullptr for a build made without one.
const char* ProductIdentity();
// The identity shown after start-up: the product identity, or "LNK88.2 00.04". Never null.
const char* DisplayIdentity();
// Whether a product code occurs in the display identity (case-sensitive substring).
bool IdentityHas(const char* code);

// The main window an identity selects (nullptr: no identity): Upgrade, Loader or Updater,
// never None.
MainWindow ChooseMainWindow(const char* identity);

std::string UpdaterTitle();
std::string LoaderTitle();
std::string UpgradeTitle();
// The version dialog's caption from the Updater window's identity label.
std::string VersionDialogCaption(const std::string& identityLabel);

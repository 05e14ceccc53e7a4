/*
 * Keeps Form4 pointing at the live dialog, refills its list from VersionListing on every show, and
 * closes it from its button.
 */
#include "forms/version_dialog.h"

#include "catalogue/version_listing.h"
#include "forms/forms.h"

TForm4::TForm4() { Form4 = this; }

TForm4::~TForm4() {
  if (Form4 == this) Form4 = nullptr;
}

void TForm4::FormShow() {
  kit::ClearItems(ListBox1);
  for (const std::string& line : VersionListing()) kit::AddItem(ListBox1, Utf8OfLatin1(line.c_str()));
}

void TForm4::Button1Click() { kit::CloseForm(Id); }

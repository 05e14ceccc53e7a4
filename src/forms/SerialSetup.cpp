/*
 * Runs the port dialog over two parallel combo boxes: FillPortLists puts each port's friendly name
 * in the visible ComboBox1 and its port name in the hidden ComboBox2 at the same position, so a
 * selection in one names an entry in the other. The form records itself in Form3 while it lives.
 * OK turns the selected entry into a port index for ChoosePort; Cancel restores the preselection.
 */
#include "forms/SerialSetup.h"

#include <string>

#include "forms/forms.h"
#include "forms/port_entry.h"
#include "forms/session.h"
#include "serial/port_discovery.h"
#include "serial/port_names.h"

TForm3::TForm3() { Form3 = this; }

TForm3::~TForm3() {
  if (Form3 == this) Form3 = nullptr;
}

void TForm3::FormShow() {
  FillPortLists();
  kit::SetItemIndex(ComboBox1, FindPortEntry(ChosenPort()));
}

void TForm3::FillPortLists() {
  kit::ClearItems(ComboBox1);
  kit::ClearItems(ComboBox2);
  char portName[200];
  char friendlyName[200];
  const PortList set = OpenPortList();
  while (NextPort(set, portName, sizeof portName, friendlyName, sizeof friendlyName) == 1) {
    // Friendly names carry the system's device descriptions, which are UTF-8.
    kit::AddItem(ComboBox1, friendlyName);
    kit::AddItem(ComboBox2, Utf8OfLatin1(portName));
  }
  ClosePortList(set);
}

int16_t TForm3::FindPortEntry(int16_t port) {
  const int count = kit::ItemCount(ComboBox2);
  for (int i = 0; i < count; ++i)
    if (port >= 0 && ComNameIndex(kit::ItemText(ComboBox2, i).c_str()) == port)
      return static_cast<int16_t>(i);
  return 0;
}

int16_t TForm3::PortOfEntry(int16_t entry) {
  const std::string name =
      entry >= 0 && entry < kit::ItemCount(ComboBox2) ? kit::ItemText(ComboBox2, entry) : "";
  return PortOfPortName(name);
}

void TForm3::Button1Click() {
  // While a search or run is on the stack the port is reopened only once it has ended.
  ChoosePort(PortOfEntry(static_cast<int16_t>(kit::ItemIndex(ComboBox1))));
  kit::CloseForm(Id);
}

void TForm3::Button2Click() {
  kit::SetItemIndex(ComboBox1, FindPortEntry(ChosenPort()));
  kit::CloseForm(Id);
}

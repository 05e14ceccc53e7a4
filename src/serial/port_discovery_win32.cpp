// The ports present on Windows: the devices of the setup class "Ports", each with the port
// name its hardware key stores ("portname", read through the configuration manager's
// CM_Open_DevNode_Key, looked up at run time in "cfgmgr32"), its friendly name, maker and
// description, and its device instance id with the USB identity read from it.
#include "serial/port_discovery.h"

#include <windows.h>
#include <setupapi.h>

#include <utility>
#include <vector>

#include "serial/port_identity.h"

namespace {

// CM_Open_DevNode_Key as cfgmgr32 exports it.
using OpenDevNodeKey = DWORD(WINAPI*)(DWORD devInst, REGSAM access, ULONG profile,
                                      DWORD disposition, HKEY* key, ULONG flags);
constexpr DWORD CrSuccess = 0;
constexpr DWORD RegDispositionOpenExisting = 1;
constexpr ULONG CmRegistryHardware = 0;

// A text property of a device from its registry entry; empty when it has none.
std::string RegistryText(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
  char text[300] = "";
  if (!SetupDiGetDeviceRegistryPropertyA(set, device, property, nullptr,
                                         reinterpret_cast<BYTE*>(text), sizeof text - 1, nullptr))
    return "";
  return text;
}

}  // namespace

bool SystemPortEnumeration(std::vector<PortCandidate>* out) {
  if (out == nullptr) return false;
  out->clear();
  DWORD count = 0;
  SetupDiClassGuidsFromNameA("Ports", nullptr, 0, &count);
  if (count < 1) return false;
  std::vector<GUID> classes(count);
  if (!SetupDiClassGuidsFromNameA("Ports", classes.data(), count, &count)) return false;
  const HDEVINFO set = SetupDiGetClassDevsA(&classes[0], nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return false;

  const HMODULE library = LoadLibraryA("cfgmgr32");
  const auto openKey = library != nullptr
                           ? reinterpret_cast<OpenDevNodeKey>(
                                 reinterpret_cast<void*>(GetProcAddress(library, "CM_Open_DevNode_Key")))
                           : nullptr;
  for (DWORD position = 0; openKey != nullptr; ++position) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiEnumDeviceInfo(set, position, &device)) break;
    HKEY key = nullptr;
    if (openKey(device.DevInst, KEY_QUERY_VALUE, 0, RegDispositionOpenExisting, &key,
                CmRegistryHardware) != CrSuccess)
      break;  // a device without a readable key ends the listing
    char portName[64] = "";
    DWORD size = sizeof portName - 1;
    const LONG named = RegQueryValueExA(key, "portname", nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(portName), &size);
    char friendly[300] = "";
    SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                      reinterpret_cast<BYTE*>(friendly), sizeof friendly - 1,
                                      nullptr);
    RegCloseKey(key);
    if (named != ERROR_SUCCESS) break;  // no port name: the listing ends here
    const std::string name = portName;
    PortCandidate port{name, friendly[0] != '\0' ? friendly : name, "\\\\.\\" + name, friendly};
    char instanceId[512] = "";
    if (SetupDiGetDeviceInstanceIdA(set, &device, instanceId, sizeof instanceId, nullptr)) {
      port.stablePath = instanceId;
      ReadDeviceInstanceId(instanceId, &port);
    }
    port.manufacturer = RegistryText(set, &device, SPDRP_MFG);
    port.product = RegistryText(set, &device, SPDRP_DEVICEDESC);
    out->push_back(std::move(port));
  }
  if (library != nullptr) FreeLibrary(library);
  SetupDiDestroyDeviceInfoList(set);
  return true;
}

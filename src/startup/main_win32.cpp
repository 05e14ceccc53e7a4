// Entry point of a release's window on Windows: the forms over the Win32 kit.
#include <windows.h>

#include "forms/program.h"
#include "platform/process_arguments.h"
#include "ui_win32/win32_kit.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InstallWin32Kit();
  return RunProgram(ProcessArguments());
}

// Windows ends a process's exclusive use of a COM port with the process itself: there is
// nothing to clear beforehand.
#include "platform/exclusive_use.h"

void ClearExclusiveUse(SerialHandle) {}

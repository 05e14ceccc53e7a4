// The exclusive mode of a terminal device (TIOCEXCL) is cleared with TIOCNXCL; ioctl is
// async-signal-safe.
#include "platform/exclusive_use.h"

#include <sys/ioctl.h>

void ClearExclusiveUse(SerialHandle h) {
  if (h >= 0) ioctl(h, TIOCNXCL);
}

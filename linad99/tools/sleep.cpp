// The pause over the POSIX sleep call. A negative count would become an
// enormous unsigned one there, so it is taken as no pause at all.
#include "tools/sleep.hpp"

#include <unistd.h>

int ADSleep(int seconds) {
  if (seconds <= 0) return 0;
  return static_cast<int>(sleep(static_cast<unsigned int>(seconds)));
}

#include "link/Pause.h"

void Pause(Updater& u, double seconds) {
  u.clock.pause(seconds);
}

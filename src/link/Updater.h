#pragma once

#include "app/Reporter.h"
#include "app/UpdateRecord.h"
#include "link/Clock.h"
#include "link/InterfaceLibrary.h"

// What every procedure works with: the update record, the window's reporting surface, the
// interface library and the clock.
struct Updater {
  UpdateRecord& rec;
  Reporter& ui;
  InterfaceLibrary& lib;
  Clock& clock;
};

#pragma once

#include "core/Clock.h"
#include "core/Reporter.h"
#include "core/UpdateRecord.h"

// The binding to the interface library sits a layer above; procedures that call it include it.
class InterfaceLibrary;

// What every procedure works with: the update record, the operator's reporting surface (the
// window or the command line), the interface library and the clock.
struct ProcedureContext {
  UpdateRecord& rec;
  Reporter& ui;
  InterfaceLibrary& lib;
  Clock& clock;
};

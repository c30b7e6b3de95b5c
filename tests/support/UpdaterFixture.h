#pragma once

#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakeReporter.h"
#include "core/ProcedureContext.h"
#include "core/RecordDefaults.h"
#include "core/UpdateRecord.h"

#include <gtest/gtest.h>

// A record as the load step leaves it, with the fake window, library and clock.
class UpdaterFixture : public ::testing::Test {
 protected:
  UpdaterFixture() { InitialiseRecord(rec); }

  UpdateRecord rec;
  FakeReporter ui;
  FakeLibrary lib;
  FakeClock clock;
  ProcedureContext u{rec, ui, lib, clock};
};

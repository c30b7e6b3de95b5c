#pragma once

#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakeReporter.h"
#include "app/RecordDefaults.h"
#include "app/UpdateRecord.h"
#include "link/Updater.h"

#include <gtest/gtest.h>

// A record as the load step leaves it, with the fake window, library and clock.
class UpdaterFixture : public ::testing::Test {
 protected:
  UpdaterFixture() { InitialiseRecord(rec); }

  UpdateRecord rec;
  FakeReporter ui;
  FakeLibrary lib;
  FakeClock clock;
  Updater u{rec, ui, lib, clock};
};

#pragma once

#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "core/UpdateSession.h"

#include <gtest/gtest.h>

// The procedures' state as a fresh front end has it, with the fake window, library and clock.
class UpdaterFixture : public ::testing::Test {
 protected:
  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  UpdateSession u{ui, lib, clock};
  UnitState& state = u.state;
};

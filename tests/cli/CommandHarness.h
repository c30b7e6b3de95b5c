#pragma once

#include "cli/CliCommands.h"
#include "cli/TerminalPresenter.h"
#include "cli/TerminalPrompt.h"
#include "cli/TerminalSteps.h"
#include "core/SystemClock.h"
#include "link/ForwardingLibrary.h"
#include "link/KeepAlive.h"
#include "link/NetworkLibrary.h"
#include "simulation/SimulatedUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// The real clock with every wait shortened, so that an update's reboot waits fit a unit whose
// reboot is as short.
class ShortWaitClock : public Clock {
 public:
  void pause(double seconds) override { clock_.pause(seconds * kFactor); }
  std::string dateText() override { return clock_.dateText(); }

 private:
  static constexpr double kFactor = 0.05;
  SystemClock clock_;
};

// Passes every call on to the network library; a bus-status query (the keep-alive's probe)
// is counted and may run a hook.
class ProbeWatchingLibrary : public ForwardingLibrary {
 public:
  using ForwardingLibrary::ForwardingLibrary;

  int probes = 0;
  std::function<void()> onProbe;

 protected:
  std::int32_t around(Operation operation, const std::function<std::int32_t()>& call) override {
    if (operation != Operation::queryBusStatus) return call();
    ++probes;
    const std::int32_t result = call();
    if (onProbe) onProbe();
    return result;
  }
};

// Standard output or error of a run, kept in a temporary file.
class CapturedStream {
 public:
  CapturedStream() : file_(std::tmpfile()) {}
  ~CapturedStream() { std::fclose(file_); }
  std::FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string all;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
      all.append(buffer, n);
    return all;
  }

 private:
  std::FILE* file_;
};

// How one run is set up: the simulated unit, the answers, and where the procedures' texts go.
struct HarnessSetup {
  sim::UnitSettings unit;
  // The command line's answers: --yes, --web-pages, --allow-older, --allow-reinstall.
  CliOptions options;
  int inputFd = -1;  // the terminal's input, when questions are asked on it
  std::chrono::milliseconds tickInterval{kKeepAliveIntervalMs};
  // Stands between the procedures and the command line's presenter; none: the presenter itself.
  std::function<std::unique_ptr<Presenter>(Presenter& terminal)> decorate;
};

// One command line run in-process: the command line's own presentation, record and Ctrl+C
// handling on the simulated unit, reached through the network library as the program does.
// Members are built in the order they are declared.
class CommandHarness {
 public:
  explicit CommandHarness(HarnessSetup setup) : setup_(std::move(setup)) {
    prompt.setTick([this] { KeepAliveTick(u); });
    u.observer = &steps;
    u.imageFolder = UNIT_FILES_FOLDER;
  }

  // Runs the command as the program does, up to the record's end.
  CommandOutcome run(CommandOutcome (*command)(CliRun&)) {
    CommandOutcome outcome{-1, "the simulated unit did not start"};
    if (!started) return outcome;
    outcome = command(cliRun);
    log.finish(outcome.result, outcome.exitCode);
    return outcome;
  }

 private:
  HarnessSetup setup_;

  bool startUnit() {
    std::string error;
    const bool ok = simulated.start(error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  vxi11::Config libraryConfig() const {
    vxi11::Config config;
    config.discoverySilenceMs = 300;
    config.discoveryMaxMs = 800;
    config.connectTimeoutMs = 1000;
    config.ioTimeoutMs = 2000;
    config.fileFolder = UNIT_FILES_FOLDER;
    return simulated.libraryConfig(config);
  }
  CliOptions optionsFor(const std::string& address) const {
    CliOptions options = setup_.options;
    options.address = address;
    return options;
  }
  Presenter& shownThrough() {
    decorator_ = setup_.decorate ? setup_.decorate(presenter) : nullptr;
    return decorator_ ? *decorator_ : presenter;
  }
  std::unique_ptr<Presenter> decorator_;

 public:
  SimulatedUnit simulated{setup_.unit};
  bool started = startUnit();
  NetworkLibrary network{libraryConfig()};
  ProbeWatchingLibrary library{network};
  CapturedStream stdoutText;
  CapturedStream stderrText;
  TerminalOutput out{stdoutText.file(), stderrText.file(), false};
  RunLog log{"update", "192.168.0.254"};
  Interruption interruption;
  TerminalPrompt prompt{setup_.inputFd, interruption.wakeFd(), setup_.tickInterval};
  CliOptions options = optionsFor("192.168.0.254");
  TerminalPresenter presenter{out, log, options, setup_.inputFd >= 0 ? &prompt : nullptr,
                              interruption};
  TerminalSteps steps{log, out};
  ShortWaitClock clock;
  UpdateSession u{shownThrough(), library, clock};
  CliRun cliRun{options, u, out, log, interruption, [] {}, {}, false, nullptr};
};

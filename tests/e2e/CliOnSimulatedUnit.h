#pragma once

#include "cli/CliCommands.h"
#include "cli/TerminalPresenter.h"
#include "cli/TerminalSteps.h"
#include "link/NetworkLibrary.h"
#include "sim/UnitSimulator.h"

#include <cstdio>
#include <functional>
#include <string>

// "update6210-cli update 192.168.0.254 --yes --web-pages no" in-process, on a simulated unit
// reached through the network library: what the command line says of the same situation the
// window was put in. `afterIdentification` runs once identification has ended, where a window
// test sets its faults before "Prgm  Flash".
class CliOnSimulatedUnit {
 public:
  CliOnSimulatedUnit(const vxi11::Config& config, Clock& clock,
                     std::function<void()> afterIdentification)
      : network_(config),
        hook_(steps_, std::move(afterIdentification)),
        u_(presenter_, network_, clock) {
    u_.observer = &hook_;
    u_.imageFolder = config.fileFolder;
    options_.command = CliOptions::Command::Update;
    options_.address = "192.168.0.254";
    options_.yes = true;
    options_.webPages = false;
  }
  ~CliOnSimulatedUnit() {
    std::fclose(out_);
    std::fclose(err_);
  }

  CommandOutcome run() { return RunUpdateCommand(run_); }

  // Standard error as written so far.
  std::string errors() const {
    std::fflush(err_);
    std::rewind(err_);
    std::string text;
    for (int c; (c = std::fgetc(err_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  // Passes the steps on, and runs the hook once identification has ended.
  class HookedSteps : public StepObserver {
   public:
    HookedSteps(StepObserver& inner, std::function<void()> hook)
        : inner_(inner), hook_(std::move(hook)) {}
    void stepStarted(UpdateStep step) override { inner_.stepStarted(step); }
    void stepEnded(UpdateStep step, const StepOutcome& outcome) override {
      inner_.stepEnded(step, outcome);
      if (step == UpdateStep::Identification && hook_) hook_();
    }

   private:
    StepObserver& inner_;
    std::function<void()> hook_;
  };

  std::FILE* out_ = std::tmpfile();
  std::FILE* err_ = std::tmpfile();
  NetworkLibrary network_;
  TerminalOutput output_{out_, err_, false};
  RunLog log_{"update", "192.168.0.254"};
  Interruption interruption_;
  CliOptions options_;  // set by the constructor, before the run
  TerminalPresenter presenter_{output_, log_, options_, nullptr, interruption_};
  TerminalSteps steps_{log_, output_};
  HookedSteps hook_;
  UpdateSession u_;
  CliRun run_{options_, u_, output_, log_, interruption_, [] {}, {}, false, nullptr};
};

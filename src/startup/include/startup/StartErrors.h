#pragma once

#include <string>

// How both front ends tell that they cannot start: one line on standard error and an exit
// code, 2 for a command line they cannot run, 1 for a setup that failed.

constexpr int kWrongUseExitCode = 2;
constexpr int kStartFailedExitCode = 1;

// Why a program could not start.
struct StartProblem {
  bool wrongUse = false;  // the command line is at fault, not the machine
  std::string text;       // "--history-db: ...", "the simulated unit could not start: ..."
};

// "<program>: error: <problem> (see --help)".
std::string WrongUseLine(const std::string& program, const std::string& problem);

// Writes WrongUseLine() to standard error; returns kWrongUseExitCode.
int ReportWrongUse(const std::string& program, const std::string& problem);

// A wrong use as ReportWrongUse() does; a failure as "<program>: error: <problem>", returning
// kStartFailedExitCode.
int ReportStartProblem(const std::string& program, const StartProblem& problem);

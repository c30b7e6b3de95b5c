/*
 * Writes a start-up problem as one line on standard error and returns the exit code for the
 * program to end with.
 */
#include "startup/StartErrors.h"

#include <cstdio>

std::string WrongUseLine(const std::string& program, const std::string& problem) {
  return program + ": error: " + problem + " (see --help)";
}

int ReportWrongUse(const std::string& program, const std::string& problem) {
  std::fprintf(stderr, "%s\n", WrongUseLine(program, problem).c_str());
  return kWrongUseExitCode;
}

int ReportStartProblem(const std::string& program, const StartProblem& problem) {
  // Only a wrong use gets the pointer to --help; a failed setup would not be helped by it.
  if (problem.wrongUse) return ReportWrongUse(program, problem.text);
  std::fprintf(stderr, "%s: error: %s\n", program.c_str(), problem.text.c_str());
  return kStartFailedExitCode;
}

// Prints the update's steps, one a line, as the program knows them: the step's number and its
// name ("7 reboot and relink"). The cut tests kill the program in each of them.
#include "core/UpdateSteps.h"

#include <iostream>

int main() {
  for (const StepDescription& step : UpdateSteps())
    std::cout << StepNumber(step.step) << ' ' << step.name << '\n';
  std::cout.flush();
  if (std::cout) return 0;
  std::cerr << "update_steps_list: the steps could not be written\n";
  return 1;
}

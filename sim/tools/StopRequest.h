#pragma once

// The operator's request to stop the unit6210-sim command.
namespace sim {

// Call before any thread starts, so that the request reaches WaitForStopRequest alone.
void PrepareForStopRequest();
// Returns once the operator asks the program to stop.
void WaitForStopRequest();

}  // namespace sim

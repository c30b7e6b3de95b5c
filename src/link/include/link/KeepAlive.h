#pragma once

#include "core/UpdateSession.h"

// Tick of the keep-alive timer: probes a command link that carried no traffic since the last
// tick with a bus-status query. Touches nothing but the tick's own state, so a tick that falls
// due while an update waits at a question leaves the update as it was.
void KeepAliveTick(UpdateSession& u);

// How often the window's timer and the command line's waits at a prompt tick.
inline constexpr int kKeepAliveIntervalMs = 64000;

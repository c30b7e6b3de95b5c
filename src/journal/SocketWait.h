#pragma once

#include <atomic>
#include <chrono>

// Waits on a socket of libpq's until it can be read (or written), up to `deadline`, in slices
// short enough that a `stop` that was set ends the wait within a tenth of a second.
enum class SocketWait { Ready, TimedOut, Stopped, Failed };
SocketWait WaitForSocket(int socket, bool read, bool write,
                         std::chrono::steady_clock::time_point deadline,
                         const std::atomic<bool>* stop);

// Whether the connected socket's other end is on this computer: a Unix socket, or an address
// of the loopback network (127.0.0.0/8, ::1).
bool SocketIsLocal(int socket);

#pragma once

#include <chrono>

// Waiting for the answer typed on standard input, or for a stop request on a wake pipe: the
// one thing the terminal's question does differently on POSIX systems and on Windows.
enum class InputWait {
  Input,        // a read will not wait (it may find the end of the input)
  Wake,         // the wake pipe has a byte: the wait must end
  Timeout,      // neither, for the whole time-out
  Interrupted,  // a signal came: wait again
  Failed,
};

// `wakeFd` -1: no wake pipe.
InputWait WaitForInput(int inputFd, int wakeFd, std::chrono::milliseconds timeout);
// The bytes read (at most `size`), 0 at the end of the input, -1 on an error.
long ReadInput(int fd, char* buffer, unsigned size);
// After ReadInput's -1: whether the error only asks to read again.
bool ReadMayRetry();

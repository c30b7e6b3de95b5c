#pragma once

// The pipe that wakes a waiting question when a stop is requested: a byte written into its
// write end makes its read end readable.
// False when no pipe could be made; both ends are then -1.
bool OpenWakePipe(int (&fds)[2]);
// Writes one byte, never waiting.
void SendWake(int writeFd);
void CloseWakePipe(int (&fds)[2]);

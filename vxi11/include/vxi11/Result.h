#pragma once

#include <cstdint>

// Results of the library's operations.
//
//   0          success
//   positive   an error code exactly as the server sent it: a VXI-11 Device_ErrorCode from the
//              core channel (1 syntax, 3 device not accessible, 4 invalid link, 5 parameter,
//              8 not supported, 9 out of resources, 11 locked, 15 I/O time-out, 17 I/O error,
//              ...), or a code of the unit's service program (5 parameter, 8 not supported,
//              11 calibration lock set, 17 I/O error, 31 image check failed); always 1 to
//              32767
//   negative   the library's own failures below, each with one meaning; never a server's code
//
// A server's code outside 1 to 32767 (negative, or too large for 16 bits) would read as one of
// the library's failures, or as success, once cut to 16 bits: it gives kServerCodeUndefined,
// and Library::lastServerCode() tells what was sent. So every result fits in 16 bits, and a
// caller that keeps only the low 16 bits keeps the meaning.
namespace vxi11 {

enum Result : std::int32_t {
  kSuccess = 0,
  kDiscoveryFailed = -1,        // discovery could not run (socket error), or index out of range
  kNotConnected = -2,           // no server connection for this operation
  kConnectionRefused = -3,      // the server refused the TCP connection
  kTimeout = -4,                // no answer within the local time-out; the connection is closed
  kConnectionLost = -5,         // the server closed the connection, or the link died with it
  kProtocolError = -6,          // a reply that cannot be decoded, or one far too large
  kRpcProgUnavail = -7,         // RPC: program not available
  kRpcProgMismatch = -8,        // RPC: program version not supported
  kRpcProcUnavail = -9,         // RPC: procedure not available
  kRpcGarbageArgs = -10,        // RPC: the server could not decode our arguments
  kRpcSystemErr = -11,          // RPC: system error on the server
  kRpcMismatch = -12,           // RPC: RPC version not supported (call denied)
  kRpcAuthError = -13,          // RPC: authentication refused (call denied)
  kServiceNotRegistered = -14,  // the portmapper answered port 0 for the program
  kFileMissing = -15,           // a file to send does not exist in the file folder
  kImageWrongArea = -16,        // a valid image, but for another flash area
  kImageDamaged = -17,          // an image whose header, length or CRC does not check
  kInvalidArgument = -18,       // an argument out of its range or badly formed
  kBufferTooSmall = -19,        // the answer does not fit in the caller's buffer
  kUnknownLink = -20,           // a link id never handed out, or already destroyed
  kHostNotFound = -21,          // a host name that does not resolve to an IPv4 address
  kSocketError = -22,           // a local socket operation failed
  kShortWrite = -23,            // the server took none of the bytes sent, without an error
  kFileUnreadable = -24,        // a file exists but cannot be read
  kFileTooLarge = -25,          // a file larger than a transfer may be (16 MiB)
  kUnitBusy = -26,              // the server has no room for another connection; try later
  kServerCodeUndefined = -27,   // the server sent an error code outside 1 to 32767
  kNoServiceProgram = -28,      // the unit offers no service program; nothing was sent
  // An interface library in a host process of its own (the program's binding to a 32-bit
  // library): the call did not answer within its time-out, and the host was ended; or the host
  // ended (exited, crashed, broke its protocol) during the call.
  kLibraryNoAnswer = -29,
  kLibraryHostEnded = -30,
};

// The largest error code a server's answer is passed on as.
constexpr std::int32_t kMaxServerCode = 32767;

// A short English description of any result, positive ones included.
const char* DescribeResult(std::int32_t result);

}  // namespace vxi11

#include "vxi11/Result.h"

namespace vxi11 {

const char* DescribeResult(std::int32_t result) {
  switch (result) {
    case kSuccess:
      return "success";
    case kDiscoveryFailed:
      return "discovery failed or no such server index";
    case kNotConnected:
      return "not connected to a server";
    case kConnectionRefused:
      return "connection refused";
    case kTimeout:
      return "time-out waiting for the server";
    case kConnectionLost:
      return "connection to the server lost";
    case kProtocolError:
      return "protocol error in the server's reply";
    case kRpcProgUnavail:
      return "RPC program unavailable";
    case kRpcProgMismatch:
      return "RPC program version mismatch";
    case kRpcProcUnavail:
      return "RPC procedure unavailable";
    case kRpcGarbageArgs:
      return "RPC arguments refused by the server";
    case kRpcSystemErr:
      return "RPC system error on the server";
    case kRpcMismatch:
      return "RPC version mismatch";
    case kRpcAuthError:
      return "RPC authentication error";
    case kServiceNotRegistered:
      return "service not registered with the portmapper";
    case kFileMissing:
      return "file missing";
    case kImageWrongArea:
      return "image is for another flash area";
    case kImageDamaged:
      return "image damaged";
    case kInvalidArgument:
      return "invalid argument";
    case kBufferTooSmall:
      return "buffer too small";
    case kUnknownLink:
      return "unknown link id";
    case kHostNotFound:
      return "host not found";
    case kSocketError:
      return "socket error";
    case kShortWrite:
      return "server accepted none of the data";
    case kFileUnreadable:
      return "file unreadable";
    case kFileTooLarge:
      return "file too large";
    case kUnitBusy:
      return "unit busy";
    case kServerCodeUndefined:
      return "the server sent an error code outside 1 to 32767";
    case kNoServiceProgram:
      return "the unit offers no service program";
    case kLibraryNoAnswer:
      return "the interface library did not answer";
    case kLibraryHostEnded:
      return "the interface library's host ended during the call";
    // Codes sent by the server.
    case 1:
      return "syntax error";
    case 3:
      return "device not accessible";
    case 4:
      return "invalid link identifier";
    case 5:
      return "parameter error";
    case 6:
      return "channel not established";
    case 8:
      return "operation not supported";
    case 9:
      return "out of resources";
    case 11:
      return "device locked (or calibration lock set)";
    case 12:
      return "no lock held by this link";
    case 15:
      return "I/O time-out";
    case 17:
      return "I/O error";
    case 21:
      return "invalid address";
    case 23:
      return "abort";
    case 29:
      return "channel already established";
    case 31:
      return "image check failed on the unit";
    default:
      return result > 0 ? "server error" : "unknown library error";
  }
}

}  // namespace vxi11

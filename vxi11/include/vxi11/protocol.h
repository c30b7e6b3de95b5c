/*
 * Keeps the numbers that both ends of a connection must agree on as compile-time constants, with
 * no code or state. Each protocol has its own namespace because names such as kProgram, kVersion
 * and kErrNone repeat with separate meanings, so qualify them where they are used. Program,
 * version and procedure numbers are unsigned like the words of the RPC call header, while flags,
 * reasons, error codes and transfer targets are signed like the message fields that carry them.
 * Changing a value changes the wire protocol.
 */
#pragma once

#include <cstdint>

// Program, procedure and flag numbers of the portmapper, the VXI-11 core channel and the
// unit's service program.
namespace vxi11 {

namespace pmap {
constexpr std::uint32_t kProgram = 100000;
constexpr std::uint32_t kVersion = 2;
constexpr std::uint16_t kDefaultPort = 111;
constexpr std::uint32_t kProcNull = 0;
constexpr std::uint32_t kProcSet = 1;
constexpr std::uint32_t kProcUnset = 2;
// A port of 0 in the answer means the program is not registered, which the library reports as
// kServiceNotRegistered.
constexpr std::uint32_t kProcGetPort = 3;
constexpr std::uint32_t kProcDump = 4;
constexpr std::uint32_t kProcCallIt = 5;
// IP protocol numbers, as carried in PmapMapping::prot.
constexpr std::uint32_t kProtTcp = 6;
constexpr std::uint32_t kProtUdp = 17;
}  // namespace pmap

namespace core {
// Tools that list RPC programs in decimal show this as 395183, and the next two as 395184 and
// 395185.
constexpr std::uint32_t kProgram = 0x0607AF;
constexpr std::uint32_t kAbortProgram = 0x0607B0;
constexpr std::uint32_t kInterruptProgram = 0x0607B1;
constexpr std::uint32_t kVersion = 1;

constexpr std::uint32_t kProcCreateLink = 10;
constexpr std::uint32_t kProcDeviceWrite = 11;
constexpr std::uint32_t kProcDeviceRead = 12;
constexpr std::uint32_t kProcDeviceReadStb = 13;
constexpr std::uint32_t kProcDeviceTrigger = 14;
constexpr std::uint32_t kProcDeviceClear = 15;
constexpr std::uint32_t kProcDeviceRemote = 16;
constexpr std::uint32_t kProcDeviceLocal = 17;
constexpr std::uint32_t kProcDeviceLock = 18;
constexpr std::uint32_t kProcDeviceUnlock = 19;
constexpr std::uint32_t kProcDeviceEnableSrq = 20;
constexpr std::uint32_t kProcDeviceDocmd = 22;
constexpr std::uint32_t kProcDestroyLink = 23;
constexpr std::uint32_t kProcCreateIntrChan = 25;
constexpr std::uint32_t kProcDestroyIntrChan = 26;
constexpr std::uint32_t kProcDeviceAbort = 1;  // on the abort program

// Device_Flags
constexpr std::int32_t kFlagWaitLock = 1;
// Flags are single bits to be ORed: kFlagEnd with kFlagTermCharSet gives 8 + 128 = 136.
constexpr std::int32_t kFlagEnd = 8;
constexpr std::int32_t kFlagTermCharSet = 128;

// device_read reason bits
constexpr std::int32_t kReasonReqCnt = 1;
// Several reasons can be set in one reply, so test bits rather than compare: 5 is kReasonReqCnt
// with kReasonEnd.
constexpr std::int32_t kReasonChr = 2;
constexpr std::int32_t kReasonEnd = 4;

// device_docmd commands
constexpr std::int32_t kDocmdBusStatus = 0x020001;

// Device_ErrorCode values
constexpr std::int32_t kErrNone = 0;
constexpr std::int32_t kErrSyntax = 1;
constexpr std::int32_t kErrDeviceNotAccessible = 3;
constexpr std::int32_t kErrInvalidLinkId = 4;
constexpr std::int32_t kErrParameter = 5;
constexpr std::int32_t kErrChannelNotEstablished = 6;
constexpr std::int32_t kErrNotSupported = 8;
constexpr std::int32_t kErrOutOfResources = 9;
constexpr std::int32_t kErrDeviceLocked = 11;
constexpr std::int32_t kErrNoLockHeld = 12;
constexpr std::int32_t kErrIoTimeout = 15;
constexpr std::int32_t kErrIoError = 17;
constexpr std::int32_t kErrInvalidAddress = 21;
constexpr std::int32_t kErrAbort = 23;
constexpr std::int32_t kErrChannelAlreadyEstablished = 29;

// The smallest maxRecvSize a conforming server may announce.
constexpr std::uint32_t kMinMaxRecvSize = 1024;
}  // namespace core

namespace service {
// Lies in the range 0x20000000 to 0x3fffffff that ONC RPC leaves to locally defined programs.
constexpr std::uint32_t kProgram = 0x20062100;
constexpr std::uint32_t kVersion = 1;

constexpr std::uint32_t kProcNull = 0;
constexpr std::uint32_t kProcGetInterfaceName = 1;
constexpr std::uint32_t kProcGetMac = 2;
constexpr std::uint32_t kProcSetMac = 3;
constexpr std::uint32_t kProcTransferBegin = 4;
constexpr std::uint32_t kProcTransferData = 5;
constexpr std::uint32_t kProcTransferEnd = 6;
constexpr std::uint32_t kProcCommit = 7;
constexpr std::uint32_t kProcReboot = 8;

// Transfer targets: flash areas take an image file, kTargetWebPage a web page.
constexpr std::int32_t kAreaBootBlock = -1;
// IsFlashArea and the image header know -1, 100 and 101 only.
constexpr std::int32_t kAreaFactoryCode = 100;
constexpr std::int32_t kAreaUserProgram = 101;
constexpr std::int32_t kTargetWebPage = 1000;

constexpr std::uint32_t kMaxTransferBytes = 16u * 1024 * 1024;
// A transfer of the full 16 MiB therefore takes at least 16 pieces.
constexpr std::uint32_t kMaxDataPieceBytes = 1024u * 1024;
constexpr std::uint32_t kMaxNameBytes = 32;       // interface name and MAC text
constexpr std::uint32_t kMaxFileNameBytes = 255;  // transfer name

constexpr std::int32_t kErrNone = 0;
constexpr std::int32_t kErrParameter = 5;
constexpr std::int32_t kErrNotSupported = 8;
// Same value as core::kErrDeviceLocked, so a bare result of 11 has a meaning only together with
// the program that sent it.
constexpr std::int32_t kErrCalibrationLocked = 11;
constexpr std::int32_t kErrIo = 17;
constexpr std::int32_t kErrImageCheck = 31;
}  // namespace service

}  // namespace vxi11

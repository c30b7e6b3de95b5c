#pragma once

#include <cstdint>
#include <string>

#include "vxi11/xdr.h"

// Arguments and results of the portmapper, the VXI-11 core channel and the unit's service
// program, with one XDR codec shared by client and server. Every Decode reads with bounds and
// returns false for a cut or oversized message; bytes after the message are ignored.
namespace vxi11 {

// Opaque data and device names are bounded by these unless a caller gives its own bound.
constexpr std::size_t kMaxDataBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxDeviceNameBytes = 256;

// --- portmapper ---

struct PmapMapping {
  std::uint32_t prog = 0;
  std::uint32_t vers = 0;
  std::uint32_t prot = 0;
  std::uint32_t port = 0;
};
void Encode(XdrWriter& out, const PmapMapping& v);
bool Decode(XdrReader& in, PmapMapping& v);

// --- VXI-11 core channel ---

struct Create_LinkParms {
  std::int32_t clientId = 0;
  bool lockDevice = false;
  std::uint32_t lock_timeout = 0;
  std::string device;
};
struct Create_LinkResp {
  std::int32_t error = 0;
  std::int32_t lid = 0;
  std::uint16_t abortPort = 0;  // a full word on the wire
  std::uint32_t maxRecvSize = 0;
};
struct Device_WriteParms {
  std::int32_t lid = 0;
  std::uint32_t io_timeout = 0;
  std::uint32_t lock_timeout = 0;
  std::int32_t flags = 0;
  std::string data;
};
struct Device_WriteResp {
  std::int32_t error = 0;
  std::uint32_t size = 0;
};
struct Device_ReadParms {
  std::int32_t lid = 0;
  std::uint32_t requestSize = 0;
  std::uint32_t io_timeout = 0;
  std::uint32_t lock_timeout = 0;
  std::int32_t flags = 0;
  char termChar = 0;  // a full word on the wire
};
struct Device_ReadResp {
  std::int32_t error = 0;
  std::int32_t reason = 0;
  std::string data;
};
// Device_ReadResp whose data stays in the message it was decoded from.
struct Device_ReadRespView {
  std::int32_t error = 0;
  std::int32_t reason = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
// Note the order: flags, lock_timeout, io_timeout (unlike read, write and docmd).
struct Device_GenericParms {
  std::int32_t lid = 0;
  std::int32_t flags = 0;
  std::uint32_t lock_timeout = 0;
  std::uint32_t io_timeout = 0;
};
// Note the order: flags, io_timeout, lock_timeout.
struct Device_DocmdParms {
  std::int32_t lid = 0;
  std::int32_t flags = 0;
  std::uint32_t io_timeout = 0;
  std::uint32_t lock_timeout = 0;
  std::int32_t cmd = 0;
  bool network_order = false;
  std::int32_t datasize = 0;
  std::string data_in;
};
struct Device_DocmdResp {
  std::int32_t error = 0;
  std::string data_out;
};
struct Device_Error {
  std::int32_t error = 0;
};
struct Device_Link {
  std::int32_t lid = 0;
};

void Encode(XdrWriter& out, const Create_LinkParms& v);
bool Decode(XdrReader& in, Create_LinkParms& v, std::size_t maxName = kMaxDeviceNameBytes);
void Encode(XdrWriter& out, const Create_LinkResp& v);
bool Decode(XdrReader& in, Create_LinkResp& v);
void Encode(XdrWriter& out, const Device_WriteParms& v);
bool Decode(XdrReader& in, Device_WriteParms& v, std::size_t maxData = kMaxDataBytes);
void Encode(XdrWriter& out, const Device_WriteResp& v);
bool Decode(XdrReader& in, Device_WriteResp& v);
void Encode(XdrWriter& out, const Device_ReadParms& v);
bool Decode(XdrReader& in, Device_ReadParms& v);
void Encode(XdrWriter& out, const Device_ReadResp& v);
bool Decode(XdrReader& in, Device_ReadResp& v, std::size_t maxData = kMaxDataBytes);
bool Decode(XdrReader& in, Device_ReadRespView& v);
// The device_write arguments before the data, for data sent from where it lies: the data and
// then XdrPadded(size) - size zero bytes follow.
void EncodeDeviceWriteHead(XdrWriter& out, std::int32_t lid, std::uint32_t ioTimeout,
                           std::uint32_t lockTimeout, std::int32_t flags, std::uint32_t size);
void Encode(XdrWriter& out, const Device_GenericParms& v);
bool Decode(XdrReader& in, Device_GenericParms& v);
void Encode(XdrWriter& out, const Device_DocmdParms& v);
bool Decode(XdrReader& in, Device_DocmdParms& v, std::size_t maxData = kMaxDataBytes);
void Encode(XdrWriter& out, const Device_DocmdResp& v);
bool Decode(XdrReader& in, Device_DocmdResp& v, std::size_t maxData = kMaxDataBytes);
void Encode(XdrWriter& out, const Device_Error& v);
bool Decode(XdrReader& in, Device_Error& v);
void Encode(XdrWriter& out, const Device_Link& v);
bool Decode(XdrReader& in, Device_Link& v);

// --- the unit's service program ---

// Result of COMMIT, REBOOT, SET_MAC and the TRANSFER procedures.
struct ServiceResult {
  std::int32_t error = 0;
};
// Result of GET_INTERFACE_NAME and GET_MAC.
struct ServiceTextResult {
  std::int32_t error = 0;
  std::string text;  // at most 32 bytes
};
struct SetMacParms {
  std::string mac;  // at most 32 bytes
};
struct TransferBeginParms {
  std::int32_t target = 0;
  std::string name;  // at most 255 bytes
  std::uint32_t length = 0;
};
struct TransferDataParms {
  std::uint32_t offset = 0;
  std::string data;  // at most service::kMaxDataPieceBytes
};
// TRANSFER_DATA arguments whose data stays in the message they were decoded from.
struct TransferDataView {
  std::uint32_t offset = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
struct TransferEndParms {
  std::uint32_t crc32 = 0;
};

void Encode(XdrWriter& out, const ServiceResult& v);
bool Decode(XdrReader& in, ServiceResult& v);
void Encode(XdrWriter& out, const ServiceTextResult& v);
bool Decode(XdrReader& in, ServiceTextResult& v);
void Encode(XdrWriter& out, const SetMacParms& v);
bool Decode(XdrReader& in, SetMacParms& v);
void Encode(XdrWriter& out, const TransferBeginParms& v);
bool Decode(XdrReader& in, TransferBeginParms& v);
void Encode(XdrWriter& out, const TransferDataParms& v);
bool Decode(XdrReader& in, TransferDataParms& v);
bool Decode(XdrReader& in, TransferDataView& v);
// The TRANSFER_DATA arguments before the data, for data sent from where it lies: the data and
// then XdrPadded(size) - size zero bytes follow.
void EncodeTransferDataHead(XdrWriter& out, std::uint32_t offset, std::uint32_t size);
void Encode(XdrWriter& out, const TransferEndParms& v);
bool Decode(XdrReader& in, TransferEndParms& v);

// Encodes any message above into fresh bytes.
template <typename T>
Bytes EncodeToBytes(const T& v) {
  XdrWriter out;
  Encode(out, v);
  return out.take();
}

}  // namespace vxi11

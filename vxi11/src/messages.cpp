/*
 * Converts the RPC argument and result structures to and from XDR. The stream carries no field
 * names or tags, so the order of the calls is the wire format, and an Encode and its Decode must
 * change together. Decoders chain their reads with &&: the first failing read ends the decoding
 * with false, and fields read before it may already be overwritten. Variable-length fields are
 * read against a limit, given by the caller or fixed here. For bulk data the head can be encoded
 * alone, so that a sender can pass the data itself without copying it.
 */
#include "vxi11/messages.h"

#include "vxi11/protocol.h"

namespace vxi11 {

namespace {

// XDR has no 8-bit item, so a character travels as a 32-bit word, of which the low 8 bits are
// kept. On failure `c` is unchanged.
bool DecodeChar(XdrReader& in, char& c) {
  std::int32_t word = 0;
  if (!in.i32(word)) return false;
  c = static_cast<char>(word);
  return true;
}

}  // namespace

void Encode(XdrWriter& out, const PmapMapping& v) {
  out.u32(v.prog);
  out.u32(v.vers);
  out.u32(v.prot);
  out.u32(v.port);
}
bool Decode(XdrReader& in, PmapMapping& v) {
  return in.u32(v.prog) && in.u32(v.vers) && in.u32(v.prot) && in.u32(v.port);
}

void Encode(XdrWriter& out, const Create_LinkParms& v) {
  out.i32(v.clientId);
  out.boolean(v.lockDevice);
  out.u32(v.lock_timeout);
  out.string(v.device);
}
bool Decode(XdrReader& in, Create_LinkParms& v, std::size_t maxName) {
  return in.i32(v.clientId) && in.boolean(v.lockDevice) && in.u32(v.lock_timeout) &&
         in.string(v.device, maxName);
}

void Encode(XdrWriter& out, const Create_LinkResp& v) {
  out.i32(v.error);
  out.i32(v.lid);
  out.u32(v.abortPort);
  out.u32(v.maxRecvSize);
}
bool Decode(XdrReader& in, Create_LinkResp& v) {
  std::uint32_t port = 0;
  if (!(in.i32(v.error) && in.i32(v.lid) && in.u32(port) && in.u32(v.maxRecvSize))) return false;
  // The port is a 32-bit word on the wire but 16 bits in the structure, hence the local variable;
  // only the low half is kept.
  v.abortPort = static_cast<std::uint16_t>(port);
  return true;
}

// The head ends with the data's length, and fixed() adds the bytes without one; together they form
// the variable-length opaque that Decode reads.
void Encode(XdrWriter& out, const Device_WriteParms& v) {
  EncodeDeviceWriteHead(out, v.lid, v.io_timeout, v.lock_timeout, v.flags,
                        static_cast<std::uint32_t>(v.data.size()));
  out.fixed(v.data.data(), v.data.size());
}
// `size` counts the data bytes alone, without padding. Whoever sends the data separately must
// follow this head with exactly that many bytes, then zeros up to a multiple of 4.
void EncodeDeviceWriteHead(XdrWriter& out, std::int32_t lid, std::uint32_t ioTimeout,
                           std::uint32_t lockTimeout, std::int32_t flags, std::uint32_t size) {
  out.i32(lid);
  out.u32(ioTimeout);
  out.u32(lockTimeout);
  out.i32(flags);
  out.u32(size);
}
bool Decode(XdrReader& in, Device_WriteParms& v, std::size_t maxData) {
  return in.i32(v.lid) && in.u32(v.io_timeout) && in.u32(v.lock_timeout) && in.i32(v.flags) &&
         in.opaque(v.data, maxData);
}

void Encode(XdrWriter& out, const Device_WriteResp& v) {
  out.i32(v.error);
  out.u32(v.size);
}
bool Decode(XdrReader& in, Device_WriteResp& v) {
  return in.i32(v.error) && in.u32(v.size);
}

void Encode(XdrWriter& out, const Device_ReadParms& v) {
  out.i32(v.lid);
  out.u32(v.requestSize);
  out.u32(v.io_timeout);
  out.u32(v.lock_timeout);
  out.i32(v.flags);
  // Goes through unsigned char so that 0xFF is sent as 255, not as -1 where char is signed.
  out.i32(static_cast<unsigned char>(v.termChar));
}
bool Decode(XdrReader& in, Device_ReadParms& v) {
  return in.i32(v.lid) && in.u32(v.requestSize) && in.u32(v.io_timeout) && in.u32(v.lock_timeout) &&
         in.i32(v.flags) && DecodeChar(in, v.termChar);
}

void Encode(XdrWriter& out, const Device_ReadResp& v) {
  out.i32(v.error);
  out.i32(v.reason);
  out.opaque(v.data);
}
bool Decode(XdrReader& in, Device_ReadResp& v, std::size_t maxData) {
  return in.i32(v.error) && in.i32(v.reason) && in.opaque(v.data, maxData);
}
// Same wire layout as Device_ReadResp, but the data is reported as a start and a size, for use
// while the received message is still in place.
bool Decode(XdrReader& in, Device_ReadRespView& v) {
  return in.i32(v.error) && in.i32(v.reason) && in.opaqueView(v.data, v.size, kMaxDataBytes);
}

// lock_timeout comes before io_timeout here, the reverse of the write, read and docmd parameters.
// Both are plain 32-bit words, so swapping them would decode without an error.
void Encode(XdrWriter& out, const Device_GenericParms& v) {
  out.i32(v.lid);
  out.i32(v.flags);
  out.u32(v.lock_timeout);
  out.u32(v.io_timeout);
}
bool Decode(XdrReader& in, Device_GenericParms& v) {
  return in.i32(v.lid) && in.i32(v.flags) && in.u32(v.lock_timeout) && in.u32(v.io_timeout);
}

void Encode(XdrWriter& out, const Device_DocmdParms& v) {
  out.i32(v.lid);
  out.i32(v.flags);
  out.u32(v.io_timeout);
  out.u32(v.lock_timeout);
  out.i32(v.cmd);
  out.boolean(v.network_order);
  // In VXI-11 this is the size of one data element, not the byte count of data_in, which opaque()
  // writes itself.
  out.i32(v.datasize);
  out.opaque(v.data_in);
}
bool Decode(XdrReader& in, Device_DocmdParms& v, std::size_t maxData) {
  return in.i32(v.lid) && in.i32(v.flags) && in.u32(v.io_timeout) && in.u32(v.lock_timeout) &&
         in.i32(v.cmd) && in.boolean(v.network_order) && in.i32(v.datasize) &&
         in.opaque(v.data_in, maxData);
}

void Encode(XdrWriter& out, const Device_DocmdResp& v) {
  out.i32(v.error);
  out.opaque(v.data_out);
}
bool Decode(XdrReader& in, Device_DocmdResp& v, std::size_t maxData) {
  return in.i32(v.error) && in.opaque(v.data_out, maxData);
}

void Encode(XdrWriter& out, const Device_Error& v) {
  out.i32(v.error);
}
bool Decode(XdrReader& in, Device_Error& v) {
  return in.i32(v.error);
}

void Encode(XdrWriter& out, const Device_Link& v) {
  out.i32(v.lid);
}
bool Decode(XdrReader& in, Device_Link& v) {
  return in.i32(v.lid);
}

void Encode(XdrWriter& out, const ServiceResult& v) {
  out.i32(v.error);
}
bool Decode(XdrReader& in, ServiceResult& v) {
  return in.i32(v.error);
}

void Encode(XdrWriter& out, const ServiceTextResult& v) {
  out.i32(v.error);
  out.string(v.text);
}
bool Decode(XdrReader& in, ServiceTextResult& v) {
  return in.i32(v.error) && in.string(v.text, service::kMaxNameBytes);
}

void Encode(XdrWriter& out, const SetMacParms& v) {
  out.string(v.mac);
}
bool Decode(XdrReader& in, SetMacParms& v) {
  return in.string(v.mac, service::kMaxNameBytes);
}

void Encode(XdrWriter& out, const TransferBeginParms& v) {
  out.i32(v.target);
  out.string(v.name);
  out.u32(v.length);
}
// `length` announces the total size of the file whose pieces follow; FlashTransfer fills it from
// the bytes it has read.
bool Decode(XdrReader& in, TransferBeginParms& v) {
  return in.i32(v.target) && in.string(v.name, service::kMaxFileNameBytes) && in.u32(v.length);
}

void Encode(XdrWriter& out, const TransferDataParms& v) {
  EncodeTransferDataHead(out, v.offset, static_cast<std::uint32_t>(v.data.size()));
  out.fixed(v.data.data(), v.data.size());
}
bool Decode(XdrReader& in, TransferDataParms& v) {
  return in.u32(v.offset) && in.opaque(v.data, service::kMaxDataPieceBytes);
}
bool Decode(XdrReader& in, TransferDataView& v) {
  return in.u32(v.offset) && in.opaqueView(v.data, v.size, service::kMaxDataPieceBytes);
}
// `size` excludes the padding: a 5-byte piece is announced as 5 and takes 8 bytes after this head.
// FlashTransfer sends head, piece and padding as three parts of one message.
void EncodeTransferDataHead(XdrWriter& out, std::uint32_t offset, std::uint32_t size) {
  out.u32(offset);
  out.u32(size);
}

// FlashTransfer sends the CRC-32 of the whole file here, for an image including its header.
void Encode(XdrWriter& out, const TransferEndParms& v) {
  out.u32(v.crc32);
}
bool Decode(XdrReader& in, TransferEndParms& v) {
  return in.u32(v.crc32);
}

}  // namespace vxi11

#include "core_io.h"

#include <algorithm>
#include <iterator>

#include "vxi11/big_endian.h"
#include "vxi11/messages.h"

namespace vxi11 {

namespace {
// A read asks for at most this much per call (the reply must fit kMaxReplyRecordBytes); a larger
// buffer is filled over several calls.
constexpr std::uint32_t kMaxReadRequestBytes = 1024u * 1024;
// What a drain asks for per call once the caller's buffer is full.
constexpr std::uint32_t kDrainRequestBytes = 4096;
}  // namespace

// One device_write call; `taken` is how much of the piece the server took.
std::int32_t CoreIo::writePiece(const CoreLinks::Link& link, std::int32_t flags,
                                const std::string& data, std::size_t offset, std::size_t piece,
                                int ioLeftMs, std::uint32_t& taken) {
  const bool last = offset + piece == data.size();
  // The piece goes out from the caller's bytes, not copied into the message.
  static const std::uint8_t kPadding[3] = {};
  writeHead_.clear();
  EncodeDeviceWriteHead(writeHead_, link.lid, static_cast<std::uint32_t>(ioLeftMs), 0,
                        last ? flags : (flags & ~core::kFlagEnd),
                        static_cast<std::uint32_t>(piece));
  const rm::Part parts[] = {{writeHead_.bytes().data(), writeHead_.bytes().size()},
                            {reinterpret_cast<const std::uint8_t*>(data.data()) + offset, piece},
                            {kPadding, XdrPadded(piece) - piece}};
  Device_WriteResp resp;
  const std::int32_t result = conn_.afterCoreCall(conn_.coreChannel.callPartsAndDecode(
      core::kProgram, core::kVersion, core::kProcDeviceWrite, parts, std::size(parts),
      ioLeftMs + conn_.config().callMarginMs, resp));
  if (result != kSuccess) return result;
  if (resp.error != 0) return conn_.serverCode(resp.error);
  if (resp.size > piece) {
    conn_.close();
    return kProtocolError;
  }
  taken = resp.size;
  return kSuccess;
}

std::int32_t CoreIo::write(std::int32_t linkId, std::int32_t flags, const std::string& data) {
  CoreLinks::Link* link = nullptr;
  std::int32_t result = links_.liveDeviceLink(linkId, link);
  if (result != kSuccess) return result;
  // The whole write, however many pieces, is bound by one io time-out: each piece gives the
  // server what is left of it.
  const net::Deadline deadline = net::DeadlineIn(conn_.config().ioTimeoutMs);
  std::size_t offset = 0;
  do {
    const int ioLeft = net::MillisecondsLeft(deadline);
    if (ioLeft == 0) {
      // Part of the message is at the server without its end: only a new connection is clean.
      conn_.close();
      return kTimeout;
    }
    const std::size_t piece = std::min<std::size_t>(link->maxRecvSize, data.size() - offset);
    std::uint32_t taken = 0;
    result = writePiece(*link, flags, data, offset, piece, ioLeft, taken);
    if (result != kSuccess) return result;
    // A server may take part of a piece; the rest goes in the next call.
    if (taken == 0 && piece > 0) return kShortWrite;
    offset += taken;
  } while (offset < data.size());
  return kSuccess;
}

std::int32_t CoreIo::read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                          std::int32_t& size, char termChar) {
  // Gathered apart and kept between reads, so that its room is reused; on failure the
  // caller's buffer stays as it was.
  const std::int32_t result = readReply(linkId, flags, buffer.size(), termChar, readKept_);
  if (result != kSuccess) return result;
  std::copy(readKept_.begin(), readKept_.end(), buffer.begin());
  size = static_cast<std::int32_t>(readKept_.size());
  return kSuccess;
}

std::int32_t CoreIo::readReply(std::int32_t linkId, std::int32_t flags, std::size_t limit,
                               char termChar, std::string& kept) {
  CoreLinks::Link* link = nullptr;
  std::int32_t result = links_.liveDeviceLink(linkId, link);
  if (result != kSuccess) return result;
  const net::Deadline deadline = net::DeadlineIn(conn_.config().ioTimeoutMs);
  kept.clear();
  bool first = true;
  for (;;) {
    const int ioLeft = std::max(net::MillisecondsLeft(deadline), 1);
    // The room left first (at least 1), then larger pieces to drain what is left.
    std::uint32_t request = kDrainRequestBytes;
    if (kept.size() < limit) {
      request = static_cast<std::uint32_t>(
          std::min<std::size_t>(limit - kept.size(), kMaxReadRequestBytes));
    }
    if (first && limit == 0) request = 1;
    first = false;
    Device_ReadParms parms{link->lid, request, static_cast<std::uint32_t>(ioLeft),
                           0,         flags,   termChar};
    Device_ReadRespView resp;
    result = conn_.afterCoreCall(
        conn_.coreChannel.callDecoded(core::kProgram, core::kVersion, core::kProcDeviceRead, parms,
                                      ioLeft + conn_.config().callMarginMs, resp));
    if (result != kSuccess) return result;
    if (resp.error != 0) return conn_.serverCode(resp.error);
    const std::size_t room = limit - std::min(kept.size(), limit);
    kept.append(reinterpret_cast<const char*>(resp.data), std::min(room, resp.size));
    if (resp.reason & (core::kReasonEnd | core::kReasonChr)) return kSuccess;
    if (net::Clock::now() >= deadline) {
      // The server keeps sending without an end: the stream is not clean any more.
      conn_.close();
      return kTimeout;
    }
  }
}

std::int32_t CoreIo::busStatus(std::int32_t linkId, std::int32_t selector, std::int32_t& status) {
  CoreLinks::Link* link = nullptr;
  std::int32_t result = links_.liveDeviceLink(linkId, link);
  if (result != kSuccess) return result;
  if (selector < 0 || selector > 0xffff) return kInvalidArgument;
  std::uint8_t word[2];
  be::Put16(word, static_cast<std::uint16_t>(selector));
  const std::string selectorBytes(reinterpret_cast<const char*>(word), sizeof word);
  Device_DocmdParms parms{link->lid,
                          0,
                          static_cast<std::uint32_t>(conn_.config().ioTimeoutMs),
                          0,
                          core::kDocmdBusStatus,
                          true,
                          2,
                          selectorBytes};
  Device_DocmdResp resp;
  result = conn_.afterCoreCall(conn_.coreChannel.callDecoded(
      core::kProgram, core::kVersion, core::kProcDeviceDocmd, parms, conn_.callTimeoutMs(), resp));
  if (result != kSuccess) return result;
  if (resp.error != 0) return conn_.serverCode(resp.error);
  if (resp.data_out.size() != 2) return kProtocolError;
  status = be::Get16(reinterpret_cast<const std::uint8_t*>(resp.data_out.data()));
  return kSuccess;
}

}  // namespace vxi11

/*
 * Reads firmware images and web pages from disk and sends them to the unit as a begin call, a run
 * of data pieces and an end call carrying the CRC-32. Both public calls load and check their files
 * before they look at the connection, so a bad file causes no traffic. transfer() runs the three
 * steps in order and stops at the first failure. sendPieces() does the middle step directly on the
 * connection's service channel, while begin and end go through the UnitService.
 */
#include "flash_transfer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "vxi11/firmware_image.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"

namespace vxi11 {

namespace {
// TRANSFER_DATA calls sent before their replies are read: the replies are small, so the unit
// never waits on us while we send.
constexpr std::size_t kMaxPiecesInFlight = 16;

// Without a '/' find_last_of() gives npos, and npos + 1 wraps to 0, so the whole name is kept.
// "a/b.bin" gives "b.bin".
std::string BaseName(const std::string& fileName) {
  return fileName.substr(fileName.find_last_of('/') + 1);
}
}  // namespace

std::string FlashTransfer::pathOf(const std::string& name) const {
  const std::string& folder = conn_.config().fileFolder;
  if (folder.empty() || std::filesystem::path(name).is_absolute()) return name;
  return folder + "/" + name;
}

std::int32_t FlashTransfer::readFile(const std::string& name, Bytes& out) const {
  const std::string path = pathOf(name);
  // Opened at the end, so tellg() below gives the size before a byte is read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    std::error_code error;
    // The error_code overload does not throw; if the check itself fails, the file counts as
    // missing.
    return std::filesystem::exists(path, error) ? kFileUnreadable : kFileMissing;
  }
  const std::streamoff length = file.tellg();
  if (length < 0) return kFileUnreadable;
  // Checked before the resize, so an oversized file never costs its memory. The cast is sound
  // because negative lengths have already returned.
  if (static_cast<std::uint64_t>(length) > service::kMaxTransferBytes) return kFileTooLarge;
  out.resize(static_cast<std::size_t>(length));
  file.seekg(0);
  if (length > 0 && !file.read(reinterpret_cast<char*>(out.data()), length)) {
    return kFileUnreadable;
  }
  return kSuccess;
}

// The pieces go out back to back, a bounded number unanswered, so that sending overlaps the
// unit's receiving and checking; the replies come in order and are all collected. The result
// is the first piece's error, or the failure that ended the connection.
std::int32_t FlashTransfer::sendPieces(const Bytes& bytes, int timeoutMs) {
  RpcChannel& channel = conn_.serviceChannel;
  static const std::uint8_t kPadding[3] = {};
  // Rounds up: one byte more than a full piece makes 2 pieces, and an empty file makes 0, so the
  // loop below never runs.
  const std::size_t pieces =
      (bytes.size() + service::kMaxDataPieceBytes - 1) / service::kMaxDataPieceBytes;
  // A ring indexed by piece number modulo 16. At most 16 pieces are unanswered, so a slot is
  // reused only after its reply has been read: piece 16 takes slot 0 once piece 0 is answered.
  std::uint32_t xids[kMaxPiecesInFlight] = {};
  std::size_t sent = 0;
  std::size_t answered = 0;
  std::int32_t firstError = kSuccess;
  while (answered < pieces) {
    // After the first error nothing more is sent, but the loop goes on to read the replies still
    // due, so that none is left over for a later call.
    if (firstError == kSuccess && sent < pieces && sent - answered < kMaxPiecesInFlight) {
      const std::size_t offset = sent * service::kMaxDataPieceBytes;
      const std::size_t piece =
          std::min<std::size_t>(service::kMaxDataPieceBytes, bytes.size() - offset);
      // The piece goes out from the file's bytes, not copied into the message.
      XdrWriter head;
      EncodeTransferDataHead(head, static_cast<std::uint32_t>(offset),
                             static_cast<std::uint32_t>(piece));
      // XDR data fills whole 4-byte units: a last piece of 5 bytes is followed by 3 zero bytes.
      const rm::Part parts[] = {{head.bytes().data(), head.bytes().size()},
                                {bytes.data() + offset, piece},
                                {kPadding, XdrPadded(piece) - piece}};
      const std::int32_t result = channel.send(
          service::kProgram, service::kVersion, service::kProcTransferData, parts, std::size(parts),
          net::DeadlineIn(timeoutMs), xids[sent % kMaxPiecesInFlight]);
      // A failed send closed the connection: no reply can be read any more.
      if (result != kSuccess) return firstError != kSuccess ? firstError : result;
      ++sent;
      continue;
    }
    if (answered == sent) break;  // refused: nothing more was sent
    ServiceResult resp;
    std::int32_t result = channel.receiveDecoded(xids[answered % kMaxPiecesInFlight],
                                                 net::DeadlineIn(timeoutMs), resp);
    // Counted even when the reply was bad; otherwise the loop would wait for the same xid again.
    ++answered;
    if (!channel.isOpen()) return firstError != kSuccess ? firstError : result;
    if (result == kSuccess) result = conn_.serverCode(resp.error);
    if (firstError == kSuccess) firstError = result;
  }
  return firstError;
}

std::int32_t FlashTransfer::transfer(std::int32_t target, const std::string& name,
                                     const Bytes& bytes, std::uint32_t crc) {
  const int timeoutMs = conn_.config().flashTimeoutMs;
  std::int32_t result = service_.simpleCall(
      service::kProcTransferBegin,
      EncodeToBytes(TransferBeginParms{target, name, static_cast<std::uint32_t>(bytes.size())}),
      timeoutMs);
  if (result != kSuccess) return result;
  // sendPieces() uses the channel itself instead of simpleCall(), so it is opened explicitly here.
  result = service_.open();
  if (result != kSuccess) return result;
  result = sendPieces(bytes, timeoutMs);
  if (result != kSuccess) return result;
  return service_.simpleCall(service::kProcTransferEnd, EncodeToBytes(TransferEndParms{crc}),
                             timeoutMs);
}

std::int32_t FlashTransfer::flashFile(std::int32_t area, const std::string& fileName) {
  if (!image::IsFlashArea(area) || fileName.empty()) return kInvalidArgument;
  // Read into the connection's own buffer, so each call overwrites the image of the one before.
  Bytes& bytes = conn_.imageKept;
  std::int32_t result = readFile(fileName, bytes);
  if (result != kSuccess) return result;
  image::Header header;
  const image::Check check = image::CheckForArea(bytes, area, header);
  if (check == image::Check::WrongArea) return kImageWrongArea;
  if (check != image::Check::Ok) return kImageDamaged;
  if (!conn_.alive()) return kNotConnected;
  // The CRC covers header and payload. FileCrc32() derives it from the payload CRC in the header,
  // which holds only because CheckForArea() has just verified that value.
  return transfer(area, BaseName(fileName), bytes, image::FileCrc32(bytes, header));
}

std::int32_t FlashTransfer::flashPages(const std::string& pageList) {
  const std::string list = pageList.substr(0, pageList.find('\0'));
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    // Empty names are skipped: "a::b:" gives "a" and "b".
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  if (names.empty()) return kInvalidArgument;
  // All pages are loaded before the first goes out, so an unreadable third page stops the call
  // with nothing sent. A failure while sending does leave the earlier pages transferred.
  std::vector<Bytes> pages(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::int32_t result = readFile(names[i], pages[i]);
    if (result != kSuccess) return result;
  }
  if (!conn_.alive()) return kNotConnected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::int32_t result =
        transfer(service::kTargetWebPage, BaseName(names[i]), pages[i], image::Crc32(pages[i]));
    if (result != kSuccess) return result;
  }
  return kSuccess;
}

}  // namespace vxi11

#include "vxi11/Library.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "discovery.h"
#include "rpc_channel.h"
#include "vxi11/big_endian.h"
#include "vxi11/firmware_image.h"
#include "vxi11/mac_text.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"
#include "vxi11/socket_util.h"

namespace vxi11 {

namespace {

// Our own cap on a write piece, whatever the server announces.
constexpr std::uint32_t kMaxWritePieceBytes = 1024u * 1024;
// A read asks for at most this much per call (the reply must fit kMaxReplyRecordBytes); a larger
// buffer is filled over several calls.
constexpr std::uint32_t kMaxReadRequestBytes = 1024u * 1024;
// What a drain asks for per call once the caller's buffer is full.
constexpr std::uint32_t kDrainRequestBytes = 4096;
// TRANSFER_DATA calls sent before their replies are read: the replies are small, so the unit
// never waits on us while we send.
constexpr std::size_t kMaxPiecesInFlight = 16;

bool IsDeviceName(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  if (i == 0) return false;
  for (;;) {
    const std::size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == digitsStart) return false;
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
}

// Copies `text` to the start of `buffer`, NUL-closed when there is room; the rest stays.
void PutText(std::string& buffer, const std::string& text) {
  std::copy(text.begin(), text.end(), buffer.begin());
  if (text.size() < buffer.size()) buffer[text.size()] = '\0';
}

// Cut to fit: at most size-1 characters and the NUL.
void PutTextCut(std::string& buffer, const std::string& text) {
  if (buffer.empty()) return;
  PutText(buffer, text.substr(0, buffer.size() - 1));
}

// A MAC text up to the first NUL, trailing spaces ignored; upper-cased.
std::optional<std::string> NormalizeMac(const std::string& text) {
  std::string mac = text.substr(0, text.find('\0'));
  while (!mac.empty() && mac.back() == ' ') mac.pop_back();
  if (!IsMacText(mac)) return std::nullopt;
  for (char& c : mac) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return mac;
}

}  // namespace

class Library::Impl {
 public:
  explicit Impl(Config config) : config_(std::move(config)) {}
  ~Impl() { closeConnection(); }

  Config config_;

  // --- discovery ---

  std::int32_t find(std::int32_t index, std::string& server) {
    if (index == 0) {
      // A new search forgets the last one's servers, also when it fails.
      servers_.clear();
      std::vector<DiscoveryTarget> targets;
      if (discoveryTargets(targets) != kSuccess) return kDiscoveryFailed;
      DiscoveryTiming timing{config_.discoveryResendMs, config_.discoverySilenceMs,
                             config_.discoveryMaxMs};
      std::vector<std::string> found;
      if (Discover(targets, timing, found) != kSuccess) return kDiscoveryFailed;
      servers_ = std::move(found);
      if (!servers_.empty()) PutTextCut(server, servers_[0]);
      return static_cast<std::int32_t>(servers_.size());
    }
    if (index < 0 || static_cast<std::size_t>(index) >= servers_.size()) return kDiscoveryFailed;
    PutTextCut(server, servers_[static_cast<std::size_t>(index)]);
    return kSuccess;
  }

  std::int32_t discoveryTargets(std::vector<DiscoveryTarget>& targets) {
    std::vector<in_addr> addresses;
    if (config_.discoveryTargets.empty() && config_.routes.empty()) {
      addresses.push_back(net::LimitedBroadcast());
      for (const in_addr& a : net::InterfaceBroadcastAddresses()) addresses.push_back(a);
    }
    for (const auto& text : config_.discoveryTargets) {
      in_addr a{};
      if (!net::ParseIPv4(text, a)) return kInvalidArgument;
      addresses.push_back(a);
    }
    for (const in_addr& a : addresses) {
      targets.push_back(DiscoveryTarget{net::MakeAddress(a, config_.discoveryPort), {}});
    }
    for (const auto& route : config_.routes) {
      in_addr a{};
      if (!net::ParseIPv4(route.host, a)) return kInvalidArgument;
      targets.push_back(
          DiscoveryTarget{net::MakeAddress(a, route.portmapperPort), route.addressText});
    }
    return kSuccess;
  }

  // --- connection and links ---

  struct Link {
    bool device = false;
    std::int32_t lid = 0;  // the server's link id (device links)
    std::uint64_t connection = 0;
    std::uint32_t maxRecvSize = core::kMinMaxRecvSize;
  };

  bool connected() const { return core_.isOpen(); }

  int callTimeoutMs() const { return config_.ioTimeoutMs + config_.callMarginMs; }

  // The connection broke (or was closed): its links stay known but dead.
  void closeConnection() {
    core_.close();
    service_.close();
    connectionAlive_ = false;
  }

  // Checks a call's result: any local failure closed the core channel, which ends the link.
  std::int32_t afterCoreCall(std::int32_t result) {
    if (!core_.isOpen()) closeConnection();
    return result;
  }

  std::int32_t connect(const std::string& text, std::int32_t& linkId) {
    disconnect();
    sockaddr_in portmapper{};
    std::uint16_t corePort = 0;
    if (const Route* route = findRoute(text)) {
      in_addr host{};
      if (!net::ParseIPv4(route->host, host)) return kInvalidArgument;
      portmapper = net::MakeAddress(host, route->portmapperPort);
      corePort = route->corePort;
    } else {
      in_addr host{};
      if (!net::ResolveIPv4(text, host)) return kHostNotFound;
      portmapper = net::MakeAddress(host, config_.portmapperPort);
    }
    if (corePort == 0) {
      std::int32_t result = GetPortTcp(portmapper, core::kProgram, core::kVersion,
                                       config_.connectTimeoutMs, callTimeoutMs(), corePort);
      if (result != kSuccess) return result;
    }
    coreAddress_ = net::MakeAddress(portmapper.sin_addr, corePort);
    std::int32_t result = core_.open(coreAddress_, config_.connectTimeoutMs);
    if (result != kSuccess) return result;
    portmapper_ = portmapper;
    connectionAlive_ = true;
    ++connection_;
    linkId = newId();
    links_[linkId] = Link{false, 0, connection_, 0};
    return kSuccess;
  }

  const Route* findRoute(const std::string& text) const {
    for (const auto& route : config_.routes) {
      if (route.addressText == text) return &route;
    }
    return nullptr;
  }

  std::int32_t newId() { return nextId_++; }

  bool holdsDeviceLinks() const {
    return std::any_of(links_.begin(), links_.end(), [this](const auto& entry) {
      return entry.second.device && entry.second.connection == connection_;
    });
  }

  std::int32_t createDeviceLink(const std::string& device, std::int32_t& linkId) {
    if (!connected()) return kNotConnected;
    // A unit closes a connection that holds no link after a while of silence; with no link
    // on it, a new connection to the same server stands for it.
    if (!holdsDeviceLinks() && core_.droppedWhileIdle()) {
      const std::int32_t result = core_.open(coreAddress_, config_.connectTimeoutMs);
      if (result != kSuccess) {
        closeConnection();
        return result;
      }
    }
    Create_LinkResp resp;
    std::int32_t result = afterCoreCall(
        core_.callDecoded(core::kProgram, core::kVersion, core::kProcCreateLink,
                          Create_LinkParms{clientId_, false, 0, device}, callTimeoutMs(), resp));
    if (result != kSuccess) return result;
    if (resp.error != 0) return resp.error;
    linkId = newId();
    // A server that announces less than the least VXI-11 allows is taken at that least: one
    // announcing 0 would otherwise get a call per byte.
    links_[linkId] = Link{
        true, resp.lid, connection_,
        std::clamp<std::uint32_t>(resp.maxRecvSize, core::kMinMaxRecvSize, kMaxWritePieceBytes)};
    return kSuccess;
  }

  // A live device link, or the reason there is none.
  std::int32_t liveDeviceLink(std::int32_t linkId, Link*& link) {
    auto it = links_.find(linkId);
    if (it == links_.end() || !it->second.device) return kUnknownLink;
    if (!connectionAlive_ || it->second.connection != connection_) return kConnectionLost;
    link = &it->second;
    return kSuccess;
  }

  std::int32_t destroy(std::int32_t linkId) {
    auto it = links_.find(linkId);
    if (it == links_.end()) return kUnknownLink;
    const Link link = it->second;
    links_.erase(it);
    if (!link.device) {
      // The interface link is the connection itself.
      if (link.connection == connection_ && connectionAlive_) disconnect();
      return kSuccess;
    }
    if (!connectionAlive_ || link.connection != connection_) return kSuccess;  // gone with it
    Device_Error resp;
    std::int32_t result =
        afterCoreCall(core_.callDecoded(core::kProgram, core::kVersion, core::kProcDestroyLink,
                                        Device_Link{link.lid}, callTimeoutMs(), resp));
    if (result != kSuccess) return result;
    return resp.error;
  }

  std::int32_t disconnect() {
    if (connectionAlive_) {
      for (auto it = links_.begin(); it != links_.end() && core_.isOpen(); ++it) {
        if (!it->second.device || it->second.connection != connection_) continue;
        Device_Error resp;
        core_.callDecoded(core::kProgram, core::kVersion, core::kProcDestroyLink,
                          Device_Link{it->second.lid}, config_.shutdownTimeoutMs, resp);
      }
    }
    closeConnection();
    for (auto it = links_.begin(); it != links_.end();) {
      it = it->second.connection == connection_ ? links_.erase(it) : std::next(it);
    }
    Bytes().swap(imageKept_);
    return kSuccess;
  }

  // --- core I/O ---

  std::int32_t write(std::int32_t linkId, std::int32_t flags, const std::string& data) {
    Link* link = nullptr;
    std::int32_t result = liveDeviceLink(linkId, link);
    if (result != kSuccess) return result;
    const std::size_t pieceBytes = link->maxRecvSize;
    // The whole write, however many pieces, is bound by one io time-out: each piece gives the
    // server what is left of it.
    const net::Deadline deadline = net::DeadlineIn(config_.ioTimeoutMs);
    std::size_t offset = 0;
    do {
      const int ioLeft = net::MillisecondsLeft(deadline);
      if (ioLeft == 0) {
        // Part of the message is at the server without its end: only a new connection is clean.
        closeConnection();
        return kTimeout;
      }
      const std::size_t piece = std::min(pieceBytes, data.size() - offset);
      const bool last = offset + piece == data.size();
      // The piece goes out from the caller's bytes, not copied into the message.
      static const std::uint8_t kPadding[3] = {};
      writeHead_.clear();
      EncodeDeviceWriteHead(writeHead_, link->lid, static_cast<std::uint32_t>(ioLeft), 0,
                            last ? flags : (flags & ~core::kFlagEnd),
                            static_cast<std::uint32_t>(piece));
      const rm::Part parts[] = {
          {writeHead_.bytes().data(), writeHead_.bytes().size()},
          {reinterpret_cast<const std::uint8_t*>(data.data()) + offset, piece},
          {kPadding, XdrPadded(piece) - piece}};
      Device_WriteResp resp;
      result = afterCoreCall(
          core_.callPartsAndDecode(core::kProgram, core::kVersion, core::kProcDeviceWrite, parts,
                                   std::size(parts), ioLeft + config_.callMarginMs, resp));
      if (result != kSuccess) return result;
      if (resp.error != 0) return resp.error;
      if (resp.size > piece) {
        closeConnection();
        return kProtocolError;
      }
      // A server may take part of a piece; the rest goes in the next call.
      if (resp.size == 0 && piece > 0) return kShortWrite;
      offset += resp.size;
    } while (offset < data.size());
    return kSuccess;
  }

  std::int32_t read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                    std::int32_t& size, char termChar) {
    Link* link = nullptr;
    std::int32_t result = liveDeviceLink(linkId, link);
    if (result != kSuccess) return result;
    const std::size_t capacity = buffer.size();
    const net::Deadline deadline = net::DeadlineIn(config_.ioTimeoutMs);
    std::string& kept = readKept_;  // kept between reads, so that its room is reused
    kept.clear();
    bool first = true;
    for (;;) {
      const int ioLeft = std::max(net::MillisecondsLeft(deadline), 1);
      // The buffer's length first (at least 1), then larger pieces to drain what is left.
      std::uint32_t request = kDrainRequestBytes;
      if (kept.size() < capacity) {
        request = static_cast<std::uint32_t>(
            std::min<std::size_t>(capacity - kept.size(), kMaxReadRequestBytes));
      }
      if (first && capacity == 0) request = 1;
      first = false;
      Device_ReadParms parms{link->lid, request, static_cast<std::uint32_t>(ioLeft),
                             0,         flags,   termChar};
      Device_ReadRespView resp;
      result =
          afterCoreCall(core_.callDecoded(core::kProgram, core::kVersion, core::kProcDeviceRead,
                                          parms, ioLeft + config_.callMarginMs, resp));
      if (result != kSuccess) return result;
      if (resp.error != 0) return resp.error;
      const std::size_t room = capacity - std::min<std::size_t>(kept.size(), capacity);
      kept.append(reinterpret_cast<const char*>(resp.data), std::min(room, resp.size));
      if (resp.reason & (core::kReasonEnd | core::kReasonChr)) break;
      if (net::Clock::now() >= deadline) {
        // The server keeps sending without an end: the stream is not clean any more.
        closeConnection();
        return kTimeout;
      }
    }
    std::copy(kept.begin(), kept.end(), buffer.begin());
    size = static_cast<std::int32_t>(kept.size());
    return kSuccess;
  }

  std::int32_t busStatus(std::int32_t linkId, std::int32_t selector, std::int32_t& status) {
    Link* link = nullptr;
    std::int32_t result = liveDeviceLink(linkId, link);
    if (result != kSuccess) return result;
    if (selector < 0 || selector > 0xffff) return kInvalidArgument;
    std::uint8_t word[2];
    be::Put16(word, static_cast<std::uint16_t>(selector));
    const std::string selectorBytes(reinterpret_cast<const char*>(word), sizeof word);
    Device_DocmdParms parms{link->lid,
                            0,
                            static_cast<std::uint32_t>(config_.ioTimeoutMs),
                            0,
                            core::kDocmdBusStatus,
                            true,
                            2,
                            selectorBytes};
    Device_DocmdResp resp;
    result = afterCoreCall(core_.callDecoded(core::kProgram, core::kVersion, core::kProcDeviceDocmd,
                                             parms, callTimeoutMs(), resp));
    if (result != kSuccess) return result;
    if (resp.error != 0) return resp.error;
    if (resp.data_out.size() != 2) return kProtocolError;
    status = be::Get16(reinterpret_cast<const std::uint8_t*>(resp.data_out.data()));
    return kSuccess;
  }

  // --- the unit's service program ---

  std::int32_t openService() {
    if (!connectionAlive_) return kNotConnected;
    // The service connection holds no link, so the unit may have closed it while it was idle.
    service_.droppedWhileIdle();
    if (service_.isOpen()) return kSuccess;
    std::uint16_t port = 0;
    std::int32_t result = GetPortTcp(portmapper_, service::kProgram, service::kVersion,
                                     config_.connectTimeoutMs, callTimeoutMs(), port);
    if (result != kSuccess) return result;
    return service_.open(net::MakeAddress(portmapper_.sin_addr, port), config_.connectTimeoutMs);
  }

  template <typename Results>
  std::int32_t serviceCall(std::uint32_t proc, const Bytes& args, int timeoutMs, Results& out) {
    std::int32_t result = openService();
    if (result != kSuccess) return result;
    return service_.callAndDecode(service::kProgram, service::kVersion, proc, args, timeoutMs, out);
  }

  std::int32_t simpleServiceCall(std::uint32_t proc, const Bytes& args, int timeoutMs) {
    ServiceResult resp;
    std::int32_t result = serviceCall(proc, args, timeoutMs, resp);
    return result != kSuccess ? result : resp.error;
  }

  std::int32_t serviceText(std::uint32_t proc, std::string& text) {
    ServiceTextResult resp;
    std::int32_t result = serviceCall(proc, {}, callTimeoutMs(), resp);
    if (result != kSuccess) return result;
    if (resp.error != 0) return resp.error;
    text = resp.text;
    return kSuccess;
  }

  std::int32_t interfaceName(std::int32_t selector, std::string& buffer) {
    if (selector != 0) return kInvalidArgument;
    std::string name;
    std::int32_t result = serviceText(service::kProcGetInterfaceName, name);
    if (result != kSuccess) return result;
    if (name.size() > buffer.size()) return kBufferTooSmall;
    PutText(buffer, name);
    return kSuccess;
  }

  std::int32_t mac(std::int32_t mode, std::string& text) {
    if (mode == 0) {
      std::string mac;
      std::int32_t result = serviceText(service::kProcGetMac, mac);
      if (result != kSuccess) return result;
      if (mac.size() > text.size()) return kBufferTooSmall;
      PutText(text, mac);
      return kSuccess;
    }
    if (mode != 1) return kInvalidArgument;
    std::optional<std::string> mac = NormalizeMac(text);
    if (!mac) return kInvalidArgument;
    return simpleServiceCall(service::kProcSetMac, EncodeToBytes(SetMacParms{*mac}),
                             callTimeoutMs());
  }

  std::string pathOf(const std::string& name) const {
    if (config_.fileFolder.empty() || std::filesystem::path(name).is_absolute()) return name;
    return config_.fileFolder + "/" + name;
  }

  std::int32_t readFile(const std::string& name, Bytes& out) const {
    const std::string path = pathOf(name);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
      std::error_code error;
      return std::filesystem::exists(path, error) ? kFileUnreadable : kFileMissing;
    }
    const std::streamoff length = file.tellg();
    if (length < 0) return kFileUnreadable;
    if (static_cast<std::uint64_t>(length) > service::kMaxTransferBytes) return kFileTooLarge;
    out.resize(static_cast<std::size_t>(length));
    file.seekg(0);
    if (length > 0 && !file.read(reinterpret_cast<char*>(out.data()), length)) {
      return kFileUnreadable;
    }
    return kSuccess;
  }

  // `crc` is the CRC-32 of all of `bytes`.
  std::int32_t transfer(std::int32_t target, const std::string& name, const Bytes& bytes,
                        std::uint32_t crc) {
    const int timeoutMs = config_.flashTimeoutMs;
    std::int32_t result = simpleServiceCall(
        service::kProcTransferBegin,
        EncodeToBytes(TransferBeginParms{target, name, static_cast<std::uint32_t>(bytes.size())}),
        timeoutMs);
    if (result != kSuccess) return result;
    result = openService();
    if (result != kSuccess) return result;
    // The pieces go out back to back, a bounded number unanswered, so that sending overlaps
    // the unit's receiving and checking; the replies come in order and are all collected.
    static const std::uint8_t kPadding[3] = {};
    const std::size_t pieces =
        (bytes.size() + service::kMaxDataPieceBytes - 1) / service::kMaxDataPieceBytes;
    std::uint32_t xids[kMaxPiecesInFlight] = {};
    std::size_t sent = 0;
    std::size_t answered = 0;
    std::int32_t firstError = kSuccess;
    while (answered < pieces) {
      if (firstError == kSuccess && sent < pieces && sent - answered < kMaxPiecesInFlight) {
        const std::size_t offset = sent * service::kMaxDataPieceBytes;
        const std::size_t piece =
            std::min<std::size_t>(service::kMaxDataPieceBytes, bytes.size() - offset);
        // The piece goes out from the file's bytes, not copied into the message.
        XdrWriter head;
        EncodeTransferDataHead(head, static_cast<std::uint32_t>(offset),
                               static_cast<std::uint32_t>(piece));
        const rm::Part parts[] = {{head.bytes().data(), head.bytes().size()},
                                  {bytes.data() + offset, piece},
                                  {kPadding, XdrPadded(piece) - piece}};
        result = service_.send(service::kProgram, service::kVersion, service::kProcTransferData,
                               parts, std::size(parts), net::DeadlineIn(timeoutMs),
                               xids[sent % kMaxPiecesInFlight]);
        // A failed send closed the connection: no reply can be read any more.
        if (result != kSuccess) return firstError != kSuccess ? firstError : result;
        ++sent;
        continue;
      }
      if (answered == sent) break;  // refused: nothing more was sent
      ServiceResult resp;
      result = service_.receiveDecoded(xids[answered % kMaxPiecesInFlight],
                                       net::DeadlineIn(timeoutMs), resp);
      ++answered;
      if (!service_.isOpen()) return firstError != kSuccess ? firstError : result;
      if (result == kSuccess) result = resp.error;
      if (firstError == kSuccess) firstError = result;
    }
    if (firstError != kSuccess) return firstError;
    return simpleServiceCall(service::kProcTransferEnd, EncodeToBytes(TransferEndParms{crc}),
                             timeoutMs);
  }

  std::int32_t flashFile(std::int32_t area, const std::string& fileName) {
    if (!image::IsFlashArea(area) || fileName.empty()) return kInvalidArgument;
    Bytes& bytes = imageKept_;
    std::int32_t result = readFile(fileName, bytes);
    if (result != kSuccess) return result;
    image::Header header;
    const image::Check check = image::CheckForArea(bytes, area, header);
    if (check == image::Check::WrongArea) return kImageWrongArea;
    if (check != image::Check::Ok) return kImageDamaged;
    if (!connectionAlive_) return kNotConnected;
    const std::string baseName = fileName.substr(fileName.find_last_of('/') + 1);
    return transfer(area, baseName, bytes, image::FileCrc32(bytes, header));
  }

  std::int32_t flashPages(const std::string& pageList) {
    const std::string list = pageList.substr(0, pageList.find('\0'));
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= list.size();) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    if (names.empty()) return kInvalidArgument;
    std::vector<Bytes> pages(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::int32_t result = readFile(names[i], pages[i]);
      if (result != kSuccess) return result;
    }
    if (!connectionAlive_) return kNotConnected;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string baseName = names[i].substr(names[i].find_last_of('/') + 1);
      std::int32_t result =
          transfer(service::kTargetWebPage, baseName, pages[i], image::Crc32(pages[i]));
      if (result != kSuccess) return result;
    }
    return kSuccess;
  }

  std::int32_t reboot() {
    std::int32_t result = simpleServiceCall(service::kProcReboot, {}, callTimeoutMs());
    // The unit drops every connection and link as it restarts.
    if (result == kSuccess) closeConnection();
    return result;
  }

  RpcChannel core_;
  RpcChannel service_;
  sockaddr_in portmapper_{};
  sockaddr_in coreAddress_{};
  XdrWriter writeHead_;   // kept between writes, so that a write allocates no encoder
  std::string readKept_;  // likewise the reply gathered by a read
  // Likewise an image file: filling fresh memory costs a page fault for each page.
  Bytes imageKept_;
  bool connectionAlive_ = false;
  std::uint64_t connection_ = 0;  // counts connections; links remember theirs
  std::map<std::int32_t, Link> links_;
  std::int32_t nextId_ = 1;
  std::int32_t clientId_ = static_cast<std::int32_t>(RandomXid() & 0x7fffffff);
  std::vector<std::string> servers_;
};

Library::Library(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {}
Library::~Library() = default;

const Config& Library::config() const {
  return impl_->config_;
}
void Library::setConfig(Config config) {
  impl_->config_ = std::move(config);
}

std::int32_t Library::findVXIserver(std::int32_t index, std::string& server) {
  return impl_->find(index, server);
}

std::int32_t Library::create_link(const std::string& device, std::int32_t, std::int32_t,
                                  std::int32_t, std::int32_t& linkId) {
  if (device.empty()) return kInvalidArgument;
  if (IsDeviceName(device)) return impl_->createDeviceLink(device, linkId);
  return impl_->connect(device, linkId);
}

std::int32_t Library::interface_name(std::int32_t selector, std::string& name) {
  return impl_->interfaceName(selector, name);
}

std::int32_t Library::destroy_link(std::int32_t linkId) {
  return impl_->destroy(linkId);
}

std::int32_t Library::disconnectEth488() {
  return impl_->disconnect();
}

std::int32_t Library::device_write(std::int32_t linkId, std::int32_t flags,
                                   const std::string& data) {
  return impl_->write(linkId, flags, data);
}

std::int32_t Library::device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                                  std::int32_t& size, char termChar) {
  return impl_->read(linkId, flags, buffer, size, termChar);
}

std::int32_t Library::queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                     std::int32_t& status) {
  return impl_->busStatus(linkId, selector, status);
}

std::int32_t Library::mac_address(std::int32_t mode, std::string& text) {
  return impl_->mac(mode, text);
}

std::int32_t Library::flash_file(std::int32_t area, const std::string& fileName) {
  return impl_->flashFile(area, fileName);
}

std::int32_t Library::flash_webservice(std::string& pageList) {
  return impl_->flashPages(pageList);
}

std::int32_t Library::commit_config() {
  return impl_->simpleServiceCall(service::kProcCommit, {}, impl_->callTimeoutMs());
}

std::int32_t Library::reboot() {
  return impl_->reboot();
}

}  // namespace vxi11

/*
 * Answers the RPC calls of one VXI-11 core connection, and separately those of the abort channel.
 * The procedure number picks a handler, which decodes the arguments, lets a fault switch answer
 * first where one applies, and then works under unit_.mu on the link table that all connections
 * share. Written bytes gather in a link's input until END; then the command lines run in the
 * unit's model, and an answer waits in the link's output for device_read. A channel may use only
 * the lids it created itself, and frees the remaining ones when it is destroyed.
 */
#include "CoreChannel.h"

#include <algorithm>

#include "vxi11/big_endian.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"

namespace sim {
namespace {

using vxi11::Bytes;
using vxi11::EncodeToBytes;
using vxi11::XdrReader;
using vxi11::rpc::AcceptStat;
using vxi11::rpc::Call;
namespace core = vxi11::core;

constexpr const char* kDeviceName = "inst0";
// Bus status answers per selector (remote, srq, ndac, system controller, controller in charge,
// talker, listener, bus address).
constexpr std::uint16_t kBusStatus[] = {0, 0, 0, 1, 1, 1, 0, 0, 0};

Bytes Success(const Call& call, const Bytes& results) {
  return vxi11::rpc::EncodeSuccess(call.xid, results);
}

// A device error travels inside a successful RPC reply, so kErrNone goes out this way too.
Bytes DeviceError(const Call& call, std::int32_t error) {
  return Success(call, EncodeToBytes(vxi11::Device_Error{error}));
}

// Arguments that do not decode are refused at the RPC level, before any fault switch or link is
// looked at.
Bytes Garbage(const Call& call) {
  return vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::GarbageArgs);
}

// Splits a message at line feeds into command lines; a "\r" before a line feed goes too.
std::vector<std::string> CommandLines(const std::string& message) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < message.size()) {
    auto end = message.find('\n', start);
    // The last line needs no line feed. Empty lines are dropped: "A\r\n\nB" gives "A" and "B".
    if (end == std::string::npos) end = message.size();
    std::string line = message.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

CoreChannel::~CoreChannel() {
  std::lock_guard<std::mutex> lock(unit_.mu);
  for (const auto lid : lids_) {
    // A link may already be gone from the shared table; counting only real erasures keeps
    // linksDestroyed from counting it twice.
    if (unit_.links.erase(lid) != 0) ++unit_.linksDestroyed;
  }
}

// The pointer leads into the shared table, so the caller must hold unit_.mu for as long as it uses
// it. Another connection's lid gives null even while that link is live.
DeviceLink* CoreChannel::ownLink(std::int32_t lid) {
  if (lids_.count(lid) == 0) return nullptr;
  const auto it = unit_.links.find(lid);
  return it == unit_.links.end() ? nullptr : &it->second;
}

CallOutcome CoreChannel::handle(const Call& call, const std::uint8_t* message, std::size_t size) {
  // Needs argsOffset <= size; a larger offset would make the unsigned length wrap around.
  XdrReader args(message + call.argsOffset, size - call.argsOffset);
  switch (call.proc) {
    case 0:
      return {Success(call, {})};
    case core::kProcCreateLink:
      return {createLink(call, args)};
    case core::kProcDeviceWrite: {
      std::string change;
      CallOutcome outcome{deviceWrite(call, args, change)};
      // deviceWrite has released unit_.mu by now. A message counts as one change however many
      // setting commands it held, named after the last of them.
      if (!change.empty()) ApplyChangeCut(unit_.faults.changed(change), outcome);
      return outcome;
    }
    case core::kProcDeviceRead:
      return {deviceRead(call, args)};
    case core::kProcDeviceDocmd:
      return {deviceDocmd(call, args)};
    case core::kProcDestroyLink:
      return {destroyLink(call, args)};
    case core::kProcDeviceClear:
      return {deviceClear(call, args)};
    case core::kProcDeviceReadStb: {
      vxi11::XdrWriter out;
      // This reply has a status byte after the error, so a bare Device_Error would be too short
      // for the client to decode.
      out.i32(core::kErrNotSupported);
      out.u32(0);
      return {Success(call, out.take())};
    }
    case core::kProcDeviceTrigger:
    case core::kProcDeviceRemote:
    case core::kProcDeviceLocal:
    case core::kProcDeviceLock:
    case core::kProcDeviceUnlock:
    case core::kProcDeviceEnableSrq:
    case core::kProcCreateIntrChan:
    case core::kProcDestroyIntrChan:
      return {DeviceError(call, core::kErrNotSupported)};
    default:
      return {vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::ProcUnavail)};
  }
}

Bytes CoreChannel::createLink(const Call& call, XdrReader& args) {
  vxi11::Create_LinkParms parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  vxi11::Create_LinkResp resp;
  resp.maxRecvSize = unit_.config.maxRecvSize;
  // Only the announcement changes; deviceWrite still measures data against the configured size.
  if (const std::int64_t announced = unit_.faults.announcedMaxRecvSize(); announced >= 0) {
    resp.maxRecvSize = static_cast<std::uint32_t>(announced);
  }
  if (const int code = unit_.faults.operationFailure(Operation::CreateLink)) {
    resp.error = code;
    return Success(call, EncodeToBytes(resp));
  }
  // Held from the limit checks to the insertion, so two connections cannot both take the last free
  // place.
  std::lock_guard<std::mutex> lock(unit_.mu);
  resp.abortPort = unit_.abortPort;
  if (parms.device != kDeviceName) {
    resp.error = core::kErrDeviceNotAccessible;
  } else if (lids_.size() >= kMaxLinksPerConnection) {
    // The connection's own limit leaves linkRefusedAt alone: freeing other clients' links would
    // not help it.
    resp.error = core::kErrOutOfResources;
  } else if (unit_.links.size() >= kMaxDeviceLinks) {
    resp.error = core::kErrOutOfResources;
    unit_.linkRefusedAt = vxi11::net::Clock::now();  // links idle since before are freed
  } else {
    // Lids stay positive and never repeat among live links.
    do {
      // With nextLid at 0x7fffffff and lid 1 still live, this link gets 0x7fffffff and the next
      // one skips 1 and gets 2.
      resp.lid = unit_.nextLid;
      unit_.nextLid = unit_.nextLid == 0x7fffffff ? 1 : unit_.nextLid + 1;
    } while (unit_.links.count(resp.lid) != 0);
    unit_.links[resp.lid] = DeviceLink{};
    lids_.insert(resp.lid);
    ++unit_.linksCreated;
  }
  return Success(call, EncodeToBytes(resp));
}

// Sets `change` to the last setting command that ran, and leaves it alone when there was none.
Bytes CoreChannel::deviceWrite(const Call& call, XdrReader& args, std::string& change) {
  vxi11::Device_WriteParms parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  vxi11::Device_WriteResp resp;
  if (const int code = unit_.faults.operationFailure(Operation::DeviceWrite)) {
    resp.error = code;
    return Success(call, EncodeToBytes(resp));
  }
  std::lock_guard<std::mutex> lock(unit_.mu);
  DeviceLink* link = ownLink(parms.lid);
  if (link == nullptr) {
    resp.error = core::kErrInvalidLinkId;
  } else if (parms.data.size() > unit_.config.maxRecvSize ||
             link->input.size() + parms.data.size() > kMaxPendingMessageBytes) {
    resp.error = core::kErrParameter;  // nothing taken
  } else {
    // A unit may take only part of the data; END belongs to the last byte, so it counts only
    // when every byte was taken.
    std::size_t taken = parms.data.size();
    // With a limit of 4, a 10-byte write with END takes 4 bytes and runs nothing. The client sends
    // the other 6: 4 are taken, then the last 2 with END, and the message runs.
    if (const std::int64_t limit = unit_.faults.writeAcceptBytes(); limit >= 0) {
      taken = std::min(taken, static_cast<std::size_t>(limit));
    }
    link->input.append(parms.data, 0, taken);
    resp.size = static_cast<std::uint32_t>(taken);
    if ((parms.flags & core::kFlagEnd) != 0 && taken == parms.data.size()) {
      const std::string message = std::move(link->input);
      // A moved-from string has no promised content; the next message must start empty.
      link->input.clear();
      const std::vector<std::string> lines = CommandLines(message);
      // A command refused on demand refuses the whole message: nothing of it runs.
      for (const auto& line : lines) {
        // When several lines are refused, the last one's code is answered. The message is used up
        // all the same.
        if (const int code = unit_.faults.commandFailure(CommandHeader(line))) resp.error = code;
      }
      for (const auto& line : lines) {
        if (resp.error != 0) break;
        // A later answer replaces an earlier one, so of two queries in a message only the second
        // can be read. A command without an answer leaves the old output in place.
        if (auto answer = unit_.model.execute(line)) link->output = *answer + "\n";
        const std::string header = CommandHeader(line);
        if (!header.empty() && header.back() != '?')
          change = line.substr(0, line.find_last_not_of("\r\n") + 1);
      }
    }
  }
  return Success(call, EncodeToBytes(resp));
}

// Normal reads remove what they return, so a long answer can be fetched in pieces. The
// readWithoutEnd fault removes nothing and returns the same beginning at each call.
Bytes CoreChannel::deviceRead(const Call& call, XdrReader& args) {
  vxi11::Device_ReadParms parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  vxi11::Device_ReadResp resp;
  if (const int code = unit_.faults.operationFailure(Operation::DeviceRead)) {
    resp.error = code;
    return Success(call, EncodeToBytes(resp));
  }
  std::lock_guard<std::mutex> lock(unit_.mu);
  DeviceLink* link = ownLink(parms.lid);
  if (link == nullptr) {
    resp.error = core::kErrInvalidLinkId;
  } else if (unit_.faults.readWithoutEnd()) {
    // A reply that goes on for ever: data, and never END or CHR.
    resp.data =
        link->output.empty()
            ? std::string(" ")
            : link->output.substr(0, std::min<std::size_t>(parms.requestSize, link->output.size()));
  } else if (link->output.empty()) {
    // Nothing was asked: no answer would come within any time-out.
    resp.error = core::kErrIoTimeout;
  } else {
    std::size_t count = std::min<std::size_t>(parms.requestSize, link->output.size());
    if ((parms.flags & core::kFlagTermCharSet) != 0) {
      // A terminator counts only within the bytes about to be sent. With "AB;CD\n", ';' and a
      // request for 10, count falls from 6 to 3: "AB;" goes out with CHR, and "CD\n" stays for the
      // next read, without END yet.
      const auto term = link->output.find(parms.termChar);
      if (term != std::string::npos && term < count) {
        count = term + 1;
        resp.reason |= core::kReasonChr;
      }
    }
    resp.data = link->output.substr(0, count);
    link->output.erase(0, count);
    if (link->output.empty()) resp.reason |= core::kReasonEnd;
    // Reasons add up: 6 waiting bytes read with a request for 6 give END and REQCNT together.
    if (count == parms.requestSize) resp.reason |= core::kReasonReqCnt;
  }
  return Success(call, EncodeToBytes(resp));
}

Bytes CoreChannel::deviceDocmd(const Call& call, XdrReader& args) {
  vxi11::Device_DocmdParms parms;
  if (!vxi11::Decode(args, parms, 64)) return Garbage(call);
  vxi11::Device_DocmdResp resp;
  if (const int code = unit_.faults.operationFailure(Operation::DeviceDocmd)) {
    resp.error = code;
    return Success(call, EncodeToBytes(resp));
  }
  std::lock_guard<std::mutex> lock(unit_.mu);
  if (ownLink(parms.lid) == nullptr) {
    resp.error = core::kErrInvalidLinkId;
  } else if (parms.cmd != core::kDocmdBusStatus) {
    resp.error = core::kErrNotSupported;
  } else if (parms.data_in.size() != 2) {
    resp.error = core::kErrParameter;
  } else {
    // Get16 reads two bytes, hence the size check before it. The bytes 00 04 give selector 4.
    const std::size_t selector =
        vxi11::be::Get16(reinterpret_cast<const std::uint8_t*>(parms.data_in.data()));
    // Selectors run from 1 to 8; entry 0 of the table only fills the place.
    if (selector == 0 || selector >= std::size(kBusStatus)) {
      resp.error = core::kErrParameter;
    } else {
      std::uint8_t word[2];
      vxi11::be::Put16(word, kBusStatus[selector]);
      // The length is given because the word holds zero bytes, at which a plain C string would
      // end.
      resp.data_out.assign(reinterpret_cast<const char*>(word), sizeof word);
    }
  }
  return Success(call, EncodeToBytes(resp));
}

Bytes CoreChannel::destroyLink(const Call& call, XdrReader& args) {
  vxi11::Device_Link parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  if (const int code = unit_.faults.operationFailure(Operation::DestroyLink)) {
    return DeviceError(call, code);
  }
  std::lock_guard<std::mutex> lock(unit_.mu);
  if (ownLink(parms.lid) == nullptr) return DeviceError(call, core::kErrInvalidLinkId);
  unit_.links.erase(parms.lid);
  // Lids can come round again. One left here could later let this connection use or free another
  // client's link.
  lids_.erase(parms.lid);
  ++unit_.linksDestroyed;
  return DeviceError(call, core::kErrNone);
}

Bytes CoreChannel::deviceClear(const Call& call, XdrReader& args) {
  vxi11::Device_GenericParms parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  std::lock_guard<std::mutex> lock(unit_.mu);
  DeviceLink* link = ownLink(parms.lid);
  if (link == nullptr) return DeviceError(call, core::kErrInvalidLinkId);
  // Drops a half-sent message as well as an unread answer, so the next write starts a new command.
  link->input.clear();
  link->output.clear();
  return DeviceError(call, core::kErrNone);
}

// The abort call comes on a connection of its own, so any live lid is accepted, whoever created
// it. It interrupts nothing: it waits for unit.mu like the other calls and reports whether the
// link exists.
CallOutcome HandleAbortCall(SharedUnit& unit, const Call& call, const std::uint8_t* message,
                            std::size_t size) {
  if (call.proc == 0) return {Success(call, {})};
  if (call.proc != core::kProcDeviceAbort) {
    return {vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::ProcUnavail)};
  }
  XdrReader args(message + call.argsOffset, size - call.argsOffset);
  vxi11::Device_Link parms;
  if (!vxi11::Decode(args, parms)) return {Garbage(call)};
  std::lock_guard<std::mutex> lock(unit.mu);
  const bool live = unit.links.count(parms.lid) != 0;
  return {DeviceError(call, live ? core::kErrNone : core::kErrInvalidLinkId)};
}

}  // namespace sim

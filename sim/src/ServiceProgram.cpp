#include "ServiceProgram.h"

#include "vxi11/firmware_image.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"

namespace sim {
namespace {

using vxi11::Bytes;
using vxi11::EncodeToBytes;
using vxi11::XdrReader;
using vxi11::rpc::AcceptStat;
using vxi11::rpc::Call;
namespace service = vxi11::service;

constexpr const char* kInterfaceName = "inst0";

CallOutcome Result(const Call& call, std::int32_t error) {
  return {vxi11::rpc::EncodeSuccess(call.xid, EncodeToBytes(vxi11::ServiceResult{error}))};
}

CallOutcome TextResult(const Call& call, std::int32_t error, std::string text) {
  return {vxi11::rpc::EncodeSuccess(
      call.xid, EncodeToBytes(vxi11::ServiceTextResult{error, std::move(text)}))};
}

CallOutcome Garbage(const Call& call) {
  return {vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::GarbageArgs)};
}

// The default can stand for Reboot only because handle has already answered the null procedure and
// refused numbers above kProcReboot. A new procedure needs its own case here, or its faults would
// be looked up as those of Reboot.
Operation OperationOf(std::uint32_t proc) {
  switch (proc) {
    case service::kProcGetInterfaceName:
      return Operation::GetInterfaceName;
    case service::kProcGetMac:
      return Operation::GetMac;
    case service::kProcSetMac:
      return Operation::SetMac;
    case service::kProcTransferBegin:
      return Operation::TransferBegin;
    case service::kProcTransferData:
      return Operation::TransferData;
    case service::kProcTransferEnd:
      return Operation::TransferEnd;
    case service::kProcCommit:
      return Operation::Commit;
    default:
      return Operation::Reboot;
  }
}

bool IsTarget(std::int32_t target) {
  return vxi11::image::IsFlashArea(target) || target == service::kTargetWebPage;
}

}  // namespace

CallOutcome ServiceProgram::handle(const Call& call, const std::uint8_t* message,
                                   std::size_t size) {
  if (call.proc == service::kProcNull) return {vxi11::rpc::EncodeSuccess(call.xid, {})};
  if (call.proc > service::kProcReboot) {
    return {vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::ProcUnavail)};
  }
  XdrReader args(message + call.argsOffset, size - call.argsOffset);
  const bool textResult =
      call.proc == service::kProcGetInterfaceName || call.proc == service::kProcGetMac;
  if (const int code = unit_.faults.operationFailure(OperationOf(call.proc))) {
    if (call.proc == service::kProcTransferEnd) transfer_.reset();
    return textResult ? TextResult(call, code, "") : Result(call, code);
  }

  switch (call.proc) {
    case service::kProcGetInterfaceName:
      return TextResult(call, service::kErrNone, kInterfaceName);
    case service::kProcGetMac: {
      std::lock_guard<std::mutex> lock(unit_.mu);
      return TextResult(call, service::kErrNone, unit_.model.running().mac);
    }
    case service::kProcSetMac: {
      vxi11::SetMacParms parms;
      if (!vxi11::Decode(args, parms)) return Garbage(call);
      int result = 0;
      {
        std::lock_guard<std::mutex> lock(unit_.mu);
        result = unit_.model.setMac(parms.mac);
      }
      return Changed(Result(call, result), "set_mac " + parms.mac);
    }
    case service::kProcTransferBegin:
      return transferBegin(call, args);
    case service::kProcTransferData:
      return transferData(call, args);
    case service::kProcTransferEnd:
      return transferEnd(call, args);
    case service::kProcCommit: {
      {
        std::lock_guard<std::mutex> lock(unit_.mu);
        unit_.model.commit();
      }
      return Changed(Result(call, service::kErrNone), "commit");
    }
    default: {  // REBOOT: the answer leaves before the unit goes away
      CallOutcome outcome = Result(call, service::kErrNone);
      outcome.reboot = true;
      return Changed(std::move(outcome), "reboot");
    }
  }
}

// The unit counts the change it made, and the cut due after it follows.
CallOutcome ServiceProgram::Changed(CallOutcome outcome, const std::string& what) {
  ApplyChangeCut(unit_.faults.changed(what), outcome);
  return outcome;
}

CallOutcome ServiceProgram::transferBegin(const Call& call, XdrReader& args) {
  vxi11::TransferBeginParms parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  // Done before the checks below, so a refused BEGIN also ends the earlier transfer. Arguments
  // that can't be decoded have returned by now and leave it open.
  transfer_.reset();  // a new BEGIN abandons an unfinished transfer
  // The length limit must hold before roomFor reserves that much memory. The name is checked only
  // for a web page; for a flash area it has no effect.
  if (!IsTarget(parms.target) || parms.length > service::kMaxTransferBytes ||
      (parms.target == service::kTargetWebPage && !IsPlainPageName(parms.name))) {
    return Result(call, service::kErrParameter);
  }
  // The checksum of no bytes is the starting value that transferData carries on from.
  transfer_ = Transfer{parms.target, parms.name, parms.length, roomFor(parms.length),
                       vxi11::image::Crc32(nullptr, 0)};
  return Result(call, service::kErrNone);
}

// The length is bounded above, so the whole transfer can have its room at once.
vxi11::Bytes ServiceProgram::roomFor(std::uint32_t length) {
  vxi11::Bytes room;
  {
    std::lock_guard<std::mutex> lock(unit_.mu);
    // The swap leaves an empty vector in spareRoom, so two connections can't get the same memory.
    // Too small a spare stays where it is for a shorter transfer.
    if (unit_.spareRoom.capacity() >= length) room.swap(unit_.spareRoom);
  }
  room.clear();
  // Outside the lock, since a large allocation may be slow. It does nothing when the spare was
  // taken, because clear keeps the capacity.
  room.reserve(length);
  return room;
}

CallOutcome ServiceProgram::transferData(const Call& call, XdrReader& args) {
  vxi11::TransferDataView parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  // Pieces must follow each other without gap or overlap. The bytes held never exceed length, so
  // the subtraction can't wrap: with length 10 and 8 held, a piece of 2 at offset 8 fits and one
  // of 3 is refused. A refused piece leaves the transfer open.
  if (!transfer_ || parms.offset != transfer_->bytes.size() ||
      parms.size > transfer_->length - transfer_->bytes.size()) {
    return Result(call, service::kErrParameter);
  }
  const std::int64_t dropAfter = unit_.faults.dropTransferAfterBytes();
  // A negative limit switches the fault off. The piece that would pass the limit is not stored:
  // with a limit of 1000 and 600 held, 400 more are accepted, but 500 more end the transfer and
  // close the connection without a reply.
  if (dropAfter >= 0 &&
      static_cast<std::int64_t>(transfer_->bytes.size() + parms.size) > dropAfter) {
    transfer_.reset();
    CallOutcome outcome;
    outcome.closeConnection = true;
    return outcome;
  }
  const std::int64_t stallAfter = unit_.faults.stallTransferAfterBytes();
  if (stallAfter >= 0 &&
      static_cast<std::int64_t>(transfer_->bytes.size() + parms.size) > stallAfter) {
    transfer_.reset();
    CallOutcome outcome;
    outcome.stopReading = true;
    return outcome;
  }
  transfer_->bytes.insert(transfer_->bytes.end(), parms.data, parms.data + parms.size);
  // While the piece is still in the cache; END then needs no walk of its own.
  transfer_->crc = vxi11::image::Crc32Update(transfer_->crc, parms.data, parms.size);
  return Result(call, service::kErrNone);
}

CallOutcome ServiceProgram::transferEnd(const Call& call, XdrReader& args) {
  vxi11::TransferEndParms parms;
  if (!vxi11::Decode(args, parms)) return Garbage(call);
  if (!transfer_) return Result(call, service::kErrParameter);
  Transfer transfer = std::move(*transfer_);
  transfer_.reset();
  const std::string what =
      (transfer.target == service::kTargetWebPage ? "web page " : "image ") +
      (transfer.target == service::kTargetWebPage ? transfer.name
                                                  : std::to_string(transfer.target));
  const std::int32_t result = finish(transfer, parms.crc32);
  if (result != service::kErrNone) return Result(call, result);
  return Changed(Result(call, result), what);
}

// Cheap checks come first, then the forced area failure, then the image itself; nothing is stored
// until all have passed. The lock is taken only for storing, so checking a large image doesn't
// block other connections.
std::int32_t ServiceProgram::finish(Transfer& transfer, std::uint32_t crc) {
  if (transfer.bytes.size() != transfer.length || transfer.crc != crc) {
    return service::kErrImageCheck;
  }
  if (const int code = unit_.faults.flashAreaFailure(transfer.target)) return code;
  if (transfer.target == service::kTargetWebPage) {
    std::lock_guard<std::mutex> lock(unit_.mu);
    unit_.model.storeWebPage(transfer.name, std::move(transfer.bytes));
    return service::kErrNone;
  }
  vxi11::image::Header header;
  if (vxi11::image::CheckForArea(transfer.bytes, transfer.target, header, transfer.crc) !=
      vxi11::image::Check::Ok) {
    return service::kErrImageCheck;
  }
  std::lock_guard<std::mutex> lock(unit_.mu);
  vxi11::Bytes replaced = unit_.model.writeFlashArea(transfer.target, std::move(transfer.bytes),
                                                     header.revision, header.date);
  // The old image comes back from the model, and the larger of the two buffers is kept for
  // roomFor.
  if (replaced.capacity() > unit_.spareRoom.capacity()) unit_.spareRoom.swap(replaced);
  return service::kErrNone;
}

}  // namespace sim

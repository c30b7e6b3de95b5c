/*
 * Turns one call message into one reply and keeps no state, so the stream and datagram paths share
 * it. Checks run from the outside in: RPC version, program, program version, procedure, then
 * arguments, and the first that fails picks the reply. Only a GETPORT that passes them all reaches
 * the port lookup.
 */
#include "Portmapper.h"

#include "vxi11/messages.h"
#include "vxi11/protocol.h"
#include "vxi11/rpc.h"

namespace sim {
namespace {

using vxi11::rpc::AcceptStat;
namespace pmap = vxi11::pmap;

// Protocol, program and version must all match: a UDP query for the core program gets 0 even while
// its TCP port is open.
std::uint32_t PortFor(const vxi11::PmapMapping& mapping, const ProgramPorts& ports) {
  if (mapping.prot != pmap::kProtTcp) return 0;
  if (mapping.prog == vxi11::core::kProgram && mapping.vers == vxi11::core::kVersion) {
    return ports.core;
  }
  if (mapping.prog == vxi11::core::kAbortProgram && mapping.vers == vxi11::core::kVersion) {
    return ports.abort;
  }
  if (mapping.prog == vxi11::service::kProgram && mapping.vers == vxi11::service::kVersion) {
    return ports.service;
  }
  return 0;
}

}  // namespace

vxi11::Bytes AnswerPortmapperCall(const std::uint8_t* message, std::size_t size,
                                  const ProgramPorts& ports) {
  vxi11::rpc::Call call;
  switch (vxi11::rpc::DecodeCall(message, size, call)) {
    case vxi11::rpc::CallDecode::Ok:
      break;
    case vxi11::rpc::CallDecode::BadRpcVersion:
      return vxi11::rpc::EncodeRpcMismatch(call.xid, vxi11::rpc::kRpcVersion,
                                           vxi11::rpc::kRpcVersion);
    // Empty means send nothing: the datagram loop skips it, and a stream connection is closed.
    default:
      return {};
  }
  if (call.prog != pmap::kProgram)
    return vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::ProgUnavail);
  if (call.vers != pmap::kVersion) {
    return vxi11::rpc::EncodeProgMismatch(call.xid, pmap::kVersion, pmap::kVersion);
  }
  if (call.proc == pmap::kProcNull) return vxi11::rpc::EncodeSuccess(call.xid, {});
  if (call.proc != pmap::kProcGetPort) {
    return vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::ProcUnavail);
  }
  vxi11::XdrReader args(message + call.argsOffset, size - call.argsOffset);
  vxi11::PmapMapping mapping;
  if (!vxi11::Decode(args, mapping)) {
    return vxi11::rpc::EncodeAccepted(call.xid, AcceptStat::GarbageArgs);
  }
  vxi11::XdrWriter result;
  // An unknown program is still a successful call, with port 0 as its result.
  result.u32(PortFor(mapping, ports));
  return vxi11::rpc::EncodeSuccess(call.xid, result.bytes());
}

}  // namespace sim

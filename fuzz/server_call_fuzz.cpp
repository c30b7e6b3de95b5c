// The simulated unit's handling of the call records of one connection, in process: each record
// goes where the unit's server sends it (portmapper, core, abort or service program), as one
// connection after another would bring it.
//
// Input: one byte choosing the program, then records, each a 2-byte big-endian length and that
// many bytes; a last short record takes what is left.
#include "CoreChannel.h"
#include "Portmapper.h"
#include "ServiceProgram.h"
#include "SharedUnit.h"
#include "vxi11/protocol.h"
#include "vxi11/rpc.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

enum Program : std::uint8_t { kPortmapper, kCore, kAbort, kService, kPrograms };

struct Target {
  std::uint32_t prog;
  std::uint32_t vers;
};

Target TargetOf(Program program) {
  switch (program) {
    case kCore:
      return {vxi11::core::kProgram, vxi11::core::kVersion};
    case kAbort:
      return {vxi11::core::kAbortProgram, vxi11::core::kVersion};
    case kService:
      return {vxi11::service::kProgram, vxi11::service::kVersion};
    default:
      return {vxi11::pmap::kProgram, vxi11::pmap::kVersion};
  }
}

// One record on a connection to `program`, dispatched as the server does; false when the server
// would close the connection.
bool Serve(sim::SharedUnit& unit, Program program, sim::CoreChannel* core,
           sim::ServiceProgram* service, const vxi11::Bytes& record) {
  if (program == kPortmapper) {
    const sim::ProgramPorts ports{1024, 1025, 1026};
    return !sim::AnswerPortmapperCall(record.data(), record.size(), ports).empty();
  }
  vxi11::rpc::Call call;
  const auto decoded = vxi11::rpc::DecodeCall(record, call);
  if (decoded != vxi11::rpc::CallDecode::Ok)
    return decoded == vxi11::rpc::CallDecode::BadRpcVersion;
  const Target target = TargetOf(program);
  if (call.prog != target.prog || call.vers != target.vers) return true;
  if (call.argsOffset > record.size()) __builtin_trap();
  sim::CallOutcome outcome;
  if (core) {
    outcome = core->handle(call, record.data(), record.size());
  } else if (service) {
    outcome = service->handle(call, record.data(), record.size());
  } else {
    outcome = sim::HandleAbortCall(unit, call, record.data(), record.size());
  }
  return !outcome.closeConnection;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto program = static_cast<Program>(data[0] % kPrograms);
  sim::UnitConfig config;
  config.portmapperPort = 0;
  sim::SharedUnit unit(config);
  auto core = program == kCore ? std::make_unique<sim::CoreChannel>(unit) : nullptr;
  auto service = program == kService ? std::make_unique<sim::ServiceProgram>(unit) : nullptr;

  std::size_t pos = 1;
  while (pos < size) {
    std::size_t length = size - pos;
    if (length >= 2) {
      length = std::min<std::size_t>(static_cast<std::size_t>(data[pos] << 8 | data[pos + 1]),
                                     size - pos - 2);
      pos += 2;
    } else {
      length = size - pos;
    }
    const vxi11::Bytes record(data + pos, data + pos + length);
    pos += length;
    if (!Serve(unit, program, core.get(), service.get(), record)) break;
  }
  return 0;
}

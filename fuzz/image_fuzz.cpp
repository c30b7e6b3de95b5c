// Image files from arbitrary bytes, with their length and CRC fields made right here so that
// the header parser is reached past its CRC check; a valid image then goes through the
// simulated unit's transfer, check and flash, and the unit must run what it names.
#include "ServiceProgram.h"
#include "SharedUnit.h"
#include "vxi11/big_endian.h"
#include "vxi11/firmware_image.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"
#include "vxi11/rpc.h"

#include <cstddef>
#include <cstdint>

namespace {

namespace image = vxi11::image;
namespace service = vxi11::service;

constexpr std::size_t kLengthOffset = 12;
constexpr std::size_t kCrcOffset = 16;

// One call to the service program; its error code, or -1 when the answer is not a result.
std::int32_t Call(sim::ServiceProgram& program, std::uint32_t proc, const vxi11::Bytes& args) {
  vxi11::XdrWriter out;
  vxi11::rpc::EncodeCallHeader(out, 1, service::kProgram, service::kVersion, proc);
  vxi11::Bytes message = out.take();
  message.insert(message.end(), args.begin(), args.end());
  vxi11::rpc::Call call;
  if (vxi11::rpc::DecodeCall(message, call) != vxi11::rpc::CallDecode::Ok) __builtin_trap();
  const sim::CallOutcome outcome = program.handle(call, message.data(), message.size());
  const vxi11::rpc::Reply reply = vxi11::rpc::DecodeReply(outcome.reply, 1);
  if (reply.status != vxi11::rpc::ReplyStatus::Success) return -1;
  vxi11::XdrReader in(outcome.reply.data() + reply.resultsOffset,
                      outcome.reply.size() - reply.resultsOffset);
  vxi11::ServiceResult result;
  return vxi11::Decode(in, result) ? result.error : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vxi11::Bytes bytes(data, data + size);
  if (bytes.size() >= image::kHeaderBytes) {
    const std::size_t payload = bytes.size() - image::kHeaderBytes;
    vxi11::be::Put32(bytes.data() + kLengthOffset, static_cast<std::uint32_t>(payload));
    vxi11::be::Put32(bytes.data() + kCrcOffset,
                     image::Crc32(bytes.data() + image::kHeaderBytes, payload));
  }
  image::Header header;
  const image::Check check = image::Parse(bytes, header);
  // The receiver's way, from the CRC of the whole file, must judge every image alike.
  for (const std::int32_t area :
       {service::kAreaBootBlock, service::kAreaFactoryCode, service::kAreaUserProgram}) {
    image::Header a;
    image::Header b;
    if (image::CheckForArea(bytes, area, a) !=
        image::CheckForArea(bytes, area, b, image::Crc32(bytes))) {
      __builtin_trap();
    }
  }
  if (check != image::Check::Ok) return 0;
  if (image::FileCrc32(bytes, header) != image::Crc32(bytes)) __builtin_trap();

  sim::UnitConfig config;
  config.portmapperPort = 0;
  sim::SharedUnit unit(config);
  sim::ServiceProgram program(unit);
  if (Call(program, service::kProcTransferBegin,
           vxi11::EncodeToBytes(vxi11::TransferBeginParms{
               header.area, "image.bin", static_cast<std::uint32_t>(bytes.size())})) != 0 ||
      Call(program, service::kProcTransferData,
           vxi11::EncodeToBytes(
               vxi11::TransferDataParms{0, std::string(bytes.begin(), bytes.end())})) != 0 ||
      Call(program, service::kProcTransferEnd,
           vxi11::EncodeToBytes(vxi11::TransferEndParms{image::Crc32(bytes)})) != 0) {
    __builtin_trap();  // a valid image is taken
  }
  std::lock_guard<std::mutex> lock(unit.mu);
  if (unit.model.flashAreas().at(header.area) != bytes) __builtin_trap();
  unit.model.reboot();
  // A new factory image brings its revision and date.
  if (header.area == service::kAreaFactoryCode &&
      (unit.model.running().revision != header.revision ||
       unit.model.running().firmwareDate != header.date)) {
    __builtin_trap();
  }
  return 0;
}

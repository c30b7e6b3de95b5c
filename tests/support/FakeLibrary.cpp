/*
 * Each operation first appends its name and incoming arguments to calls_, then takes one answer
 * from the queue kept under that name in script_, and copies the answer's text or number into its
 * reference parameters where it uses them. Because recording comes first, a call's text shows what
 * a buffer held on entry, not the reply. Queues are separate per operation, so answers must be
 * queued in call order only within one operation. The query methods turn the record into strings
 * for comparison.
 */
#include "FakeLibrary.h"

#include <algorithm>

namespace {
std::string num(std::int64_t value) {
  return std::to_string(value);
}
}  // namespace

std::string FakeLibrary::Call::text() const {
  std::string out = op + "(";
  // The separator goes before every argument but the first, so one argument gives
  // "destroy_link(7)" and none gives "reboot()".
  for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
  return out + ")";
}

void FakeLibrary::script(const std::string& op, Answer answer) {
  script_[op].push_back(std::move(answer));
}

std::vector<std::string> FakeLibrary::callTexts() const {
  std::vector<std::string> out;
  for (const auto& call : calls_) out.push_back(call.text());
  return out;
}

// Results keep the order of the calls, whatever the order of `ops`; an empty `ops` selects
// nothing.
std::vector<std::string> FakeLibrary::callTexts(const std::vector<std::string>& ops) const {
  std::vector<std::string> out;
  for (const auto& call : calls_)
    if (std::find(ops.begin(), ops.end(), call.op) != ops.end()) out.push_back(call.text());
  return out;
}

std::vector<std::string> FakeLibrary::writtenCommands() const {
  std::vector<std::string> out;
  for (const auto& call : calls_) {
    if (call.op != "device_write") continue;
    // Index 2 relies on device_write recording link id, flags and data in that order.
    std::string data = call.args[2];
    // At most one line feed is removed: "*SAV 0\n" becomes "*SAV 0". The empty check comes first
    // because back() on an empty string is undefined.
    if (!data.empty() && data.back() == '\n') data.pop_back();
    out.push_back(data);
  }
  return out;
}

FakeLibrary::Answer FakeLibrary::next(const std::string& op) {
  // operator[] creates an empty queue for an operation that was never scripted, so both cases meet
  // the same test below.
  auto& queue = script_[op];
  if (queue.empty()) return Answer{};
  Answer answer = queue.front();
  queue.pop_front();
  return answer;
}

// Never resizes the buffer, so the caller must size it beforehand. With a buffer of five dots,
// "abc" gives "abc.." and "abcdefg" gives "abcde"; an empty buffer stays empty.
void FakeLibrary::fill(std::string& buffer, const std::optional<std::string>& text) {
  if (!text) return;
  std::copy_n(text->begin(), std::min(text->size(), buffer.size()), buffer.begin());
}

std::int32_t FakeLibrary::findVXIserver(std::int32_t index, std::string& server) {
  calls_.push_back({"findVXIserver", {num(index), server}});
  const Answer answer = next("findVXIserver");
  fill(server, answer.text);
  return answer.result;
}

std::int32_t FakeLibrary::create_link(const std::string& device, std::int32_t arg1,
                                      std::int32_t arg2, std::int32_t arg3, std::int32_t& linkId) {
  calls_.push_back({"create_link", {device, num(arg1), num(arg2), num(arg3)}});
  const Answer answer = next("create_link");
  // A failed call leaves linkId alone and uses up no number. On success value_or's argument is
  // evaluated either way, so a scripted id uses one up too: after a first link scripted as 7, the
  // next unscripted one gets 2.
  if (answer.result == 0) linkId = answer.out.value_or(nextLinkId_++);
  return answer.result;
}

std::int32_t FakeLibrary::interface_name(std::int32_t selector, std::string& name) {
  calls_.push_back({"interface_name", {num(selector), name}});
  Answer answer = next("interface_name");
  // Any success without a text, scripted or not, gets this default name. The explicit length 6
  // keeps the closing NUL, which construction from a plain literal would drop.
  if (!answer.text && answer.result == 0) answer.text = std::string("inst0\0", 6);
  fill(name, answer.text);
  return answer.result;
}

std::int32_t FakeLibrary::destroy_link(std::int32_t linkId) {
  calls_.push_back({"destroy_link", {num(linkId)}});
  return next("destroy_link").result;
}

std::int32_t FakeLibrary::disconnectEth488() {
  calls_.push_back({"disconnectEth488", {}});
  return next("disconnectEth488").result;
}

std::int32_t FakeLibrary::device_write(std::int32_t linkId, std::int32_t flags,
                                       const std::string& data) {
  calls_.push_back({"device_write", {num(linkId), num(flags), data}});
  return next("device_write").result;
}

std::int32_t FakeLibrary::device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                                      std::int32_t& size, char termChar) {
  // The terminator is recorded as its character code, so '\n' appears as 10.
  calls_.push_back({"device_read", {num(linkId), num(flags), buffer, num(size), num(termChar)}});
  const Answer answer = next("device_read");
  fill(buffer, answer.text);
  // An answer from scriptReply has no `out`, so size then keeps the caller's value and does not
  // tell the reply's length.
  if (answer.out) size = *answer.out;
  return answer.result;
}

std::int32_t FakeLibrary::queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                         std::int32_t& status) {
  calls_.push_back({"queryBusStatus", {num(linkId), num(selector), num(status)}});
  const Answer answer = next("queryBusStatus");
  // The status is written whatever the result is, so a failing call can still deliver one.
  if (answer.out) status = *answer.out;
  return answer.result;
}

std::int32_t FakeLibrary::mac_address(std::int32_t mode, std::string& text) {
  calls_.push_back({"mac_address", {num(mode), text}});
  const Answer answer = next("mac_address");
  fill(text, answer.text);
  return answer.result;
}

std::int32_t FakeLibrary::flash_file(std::int32_t area, const std::string& fileName) {
  calls_.push_back({"flash_file", {num(area), fileName}});
  return next("flash_file").result;
}

std::int32_t FakeLibrary::flash_webservice(std::string& pageList) {
  calls_.push_back({"flash_webservice", {pageList}});
  return next("flash_webservice").result;
}

std::int32_t FakeLibrary::commit_config() {
  calls_.push_back({"commit_config", {}});
  return next("commit_config").result;
}

std::int32_t FakeLibrary::reboot() {
  calls_.push_back({"reboot", {}});
  return next("reboot").result;
}

#pragma once

#include "link/InterfaceLibrary.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A scripted interface library for unit tests: records every call with its arguments and
// answers each operation from a queue of scripted answers.
class FakeLibrary : public InterfaceLibrary {
 public:
  struct Call {
    std::string op;
    std::vector<std::string> args;
    // "op(arg1, arg2, ...)", for readable expectations.
    std::string text() const;
  };

  struct Answer {
    std::int32_t result = 0;
    // Written at the start of the operation's buffer, cut at the buffer's length.
    std::optional<std::string> text;
    // Link id for create_link, status value for queryBusStatus, size for device_read.
    std::optional<std::int32_t> out;
  };

  // Queues `answer` for the next call of `op` (an operation name without decoration). Calls
  // with no queued answer return 0, leave buffers untouched and, for create_link, hand out
  // the ids 1, 2, 3, ...
  void script(const std::string& op, Answer answer);
  void script(const std::string& op, std::int32_t result) { script(op, Answer{result, {}, {}}); }
  // Queues a successful device_read that writes `reply` at the buffer's start.
  void scriptReply(const std::string& reply) { script("device_read", Answer{0, reply, {}}); }

  const std::vector<Call>& calls() const { return calls_; }
  // The calls as "op(args)" texts, optionally only those of the given operations.
  std::vector<std::string> callTexts() const;
  std::vector<std::string> callTexts(const std::vector<std::string>& ops) const;
  // Texts sent with device_write, without their closing line feed.
  std::vector<std::string> writtenCommands() const;
  void clearCalls() { calls_.clear(); }

  std::int32_t findVXIserver(std::int32_t index, std::string& server) override;
  std::int32_t create_link(const std::string& device, std::int32_t arg1, std::int32_t arg2,
                           std::int32_t arg3, std::int32_t& linkId) override;
  std::int32_t interface_name(std::int32_t selector, std::string& name) override;
  std::int32_t destroy_link(std::int32_t linkId) override;
  std::int32_t disconnectEth488() override;
  std::int32_t device_write(std::int32_t linkId, std::int32_t flags,
                            const std::string& data) override;
  std::int32_t device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                           std::int32_t& size, char termChar) override;
  std::int32_t queryBusStatus(std::int32_t linkId, std::int32_t selector,
                              std::int32_t& status) override;
  std::int32_t mac_address(std::int32_t mode, std::string& text) override;
  std::int32_t flash_file(std::int32_t area, const std::string& fileName) override;
  std::int32_t flash_webservice(std::string& pageList) override;
  std::int32_t commit_config() override;
  std::int32_t reboot() override;
  // Recorded and answered as device_read; the time-out asked for is kept in readTimeoutsMs.
  std::int32_t device_read_within(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                                  std::int32_t& size, char termChar,
                                  std::int32_t timeoutMs) override {
    readTimeoutsMs.push_back(timeoutMs);
    return device_read(linkId, flags, buffer, size, termChar);
  }
  std::vector<std::int32_t> readTimeoutsMs;  // of each device_read_within, in order

 private:
  Answer next(const std::string& op);
  static void fill(std::string& buffer, const std::optional<std::string>& text);

  std::map<std::string, std::deque<Answer>> script_;
  std::vector<Call> calls_;
  std::int32_t nextLinkId_ = 1;
};

// Every operation reaches the library behind a ForwardingLibrary with its arguments, its
// outputs come back to the caller, and the one hook sees each call by its operation: it can
// leave the call as it is or refuse it.
#include "FakeLibrary.h"
#include "link/ForwardingLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Operation = ForwardingLibrary::Operation;

// Records the operation of each call; refuses every call with `refusal` when it is set.
class RecordingLibrary : public ForwardingLibrary {
 public:
  using ForwardingLibrary::ForwardingLibrary;
  std::vector<Operation> seen;
  std::optional<std::int32_t> refusal;

 protected:
  std::int32_t around(Operation operation, const std::function<std::int32_t()>& call) override {
    seen.push_back(operation);
    return refusal ? *refusal : call();
  }
};

// "result output": what one call gave its caller.
std::string Given(std::int32_t result, const std::string& output) {
  return std::to_string(result) + " " + output;
}

struct OperationCase {
  const char* name;
  Operation operation;
  std::function<std::string(InterfaceLibrary&)> call;
  const char* reached;  // the call as the library behind saw it
  const char* given;    // what the caller got when the library behind answered
  const char* refused;  // what the caller got when the hook refused the call
};

// The library behind writes "OUT" into a buffer and 42 into a number it hands back.
const OperationCase kOperations[] = {
    {"findVXIserver", Operation::findVXIserver,
     [](InterfaceLibrary& l) {
       std::string server(4, '-');
       return Given(l.findVXIserver(0, server), server);
     },
     "findVXIserver(0, ----)", "0 OUT-", "-100 ----"},
    {"create_link", Operation::create_link,
     [](InterfaceLibrary& l) {
       std::int32_t id = 0;
       const std::int32_t result = l.create_link("inst0", 1, 2, 3, id);
       return Given(result, std::to_string(id));
     },
     "create_link(inst0, 1, 2, 3)", "0 42", "-100 0"},
    {"interface_name", Operation::interface_name,
     [](InterfaceLibrary& l) {
       std::string name(3, '-');
       return Given(l.interface_name(5, name), name);
     },
     "interface_name(5, ---)", "0 OUT", "-100 ---"},
    {"destroy_link", Operation::destroy_link,
     [](InterfaceLibrary& l) { return Given(l.destroy_link(9), ""); }, "destroy_link(9)", "0 ",
     "-100 "},
    {"disconnectEth488", Operation::disconnectEth488,
     [](InterfaceLibrary& l) { return Given(l.disconnectEth488(), ""); }, "disconnectEth488()",
     "0 ", "-100 "},
    {"device_write", Operation::device_write,
     [](InterfaceLibrary& l) { return Given(l.device_write(9, 8, "*IDN?\n"), ""); },
     "device_write(9, 8, *IDN?\n)", "0 ", "-100 "},
    {"device_read", Operation::device_read,
     [](InterfaceLibrary& l) {
       std::string buffer(5, '-');
       std::int32_t size = 5;
       const std::int32_t result = l.device_read(9, 0, buffer, size, '\n');
       return Given(result, buffer + " " + std::to_string(size));
     },
     "device_read(9, 0, -----, 5, 10)", "0 OUT-- 42", "-100 ----- 5"},
    {"device_read_within", Operation::device_read,
     [](InterfaceLibrary& l) {
       std::string buffer(5, '-');
       std::int32_t size = 5;
       const std::int32_t result = l.device_read_within(9, 0, buffer, size, '\n', 500);
       return Given(result, buffer + " " + std::to_string(size));
     },
     "device_read(9, 0, -----, 5, 10)", "0 OUT-- 42", "-100 ----- 5"},
    {"queryBusStatus", Operation::queryBusStatus,
     [](InterfaceLibrary& l) {
       std::int32_t status = 0;
       const std::int32_t result = l.queryBusStatus(9, 1, status);
       return Given(result, std::to_string(status));
     },
     "queryBusStatus(9, 1, 0)", "0 42", "-100 0"},
    {"mac_address", Operation::mac_address,
     [](InterfaceLibrary& l) {
       std::string text(4, '-');
       return Given(l.mac_address(0, text), text);
     },
     "mac_address(0, ----)", "0 OUT-", "-100 ----"},
    {"flash_file", Operation::flash_file,
     [](InterfaceLibrary& l) { return Given(l.flash_file(100, "M6210Relr7.bin"), ""); },
     "flash_file(100, M6210Relr7.bin)", "0 ", "-100 "},
    {"flash_webservice", Operation::flash_webservice,
     [](InterfaceLibrary& l) {
       std::string pages = "a.htm:b.htm";
       return Given(l.flash_webservice(pages), pages);
     },
     "flash_webservice(a.htm:b.htm)", "0 a.htm:b.htm", "-100 a.htm:b.htm"},
    {"commit_config", Operation::commit_config,
     [](InterfaceLibrary& l) { return Given(l.commit_config(), ""); }, "commit_config()", "0 ",
     "-100 "},
    {"reboot", Operation::reboot, [](InterfaceLibrary& l) { return Given(l.reboot(), ""); },
     "reboot()", "0 ", "-100 "},
};

class ForwardingLibraryTest : public ::testing::TestWithParam<OperationCase> {
 protected:
  // Scripted for the operation the library behind sees.
  ForwardingLibraryTest() {
    const std::string reached = GetParam().reached;
    behind.script(reached.substr(0, reached.find('(')), FakeLibrary::Answer{0, "OUT", 42});
  }
  FakeLibrary behind;
  RecordingLibrary wrapper{behind};
};

TEST_P(ForwardingLibraryTest, TheCallReachesTheLibraryBehindAndItsOutputsComeBack) {
  EXPECT_EQ(GetParam().call(wrapper), GetParam().given);
  EXPECT_EQ(behind.callTexts(), std::vector<std::string>{GetParam().reached});
  EXPECT_EQ(wrapper.seen, std::vector<Operation>{GetParam().operation});
}

TEST_P(ForwardingLibraryTest, AHookThatRefusesKeepsTheCallFromTheLibraryBehind) {
  wrapper.refusal = -100;
  EXPECT_EQ(GetParam().call(wrapper), GetParam().refused);
  EXPECT_TRUE(behind.calls().empty());
  EXPECT_EQ(wrapper.seen, std::vector<Operation>{GetParam().operation});
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ForwardingLibraryTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ForwardingLibraryResultTest, TheLibraryBehindsResultReachesTheCaller) {
  FakeLibrary behind;
  behind.script("commit_config", -7);
  ForwardingLibrary plain(behind);
  EXPECT_EQ(plain.commit_config(), -7);
}

}  // namespace

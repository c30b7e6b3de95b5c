#pragma once

#include "link/InterfaceLibrary.h"

#include <atomic>

// Passes every call on to the library and notes how far an update came: images written, the
// unit rebooted, relinked after each reboot. The progress bar and the advice after an
// interrupted update read it, from any thread.
class UpdateMilestones : public InterfaceLibrary {
 public:
  explicit UpdateMilestones(InterfaceLibrary& library) : lib_(library) {}

  enum class Stage {
    BeforeImages,     // nothing written to the unit yet
    WritingImages,    // an image transfer began
    RebootingFirst,   // new firmware saved, the unit reboots or is being relinked
    WritingBack,      // relinked on the new firmware, its values not yet saved again
    RebootingSecond,  // values saved, the unit reboots again
    Verifying,        // relinked after the second reboot
  };
  Stage stage() const;
  // How far the update came, from 0 to 1.
  double fraction() const;
  void markDone() { done_ = true; }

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

 private:
  InterfaceLibrary& lib_;
  std::atomic<int> transfersBegun_{0};
  std::atomic<int> imagesWritten_{0};
  std::atomic<int> reboots_{0};
  std::atomic<int> relinks_{0};
  std::atomic<bool> done_{false};
};

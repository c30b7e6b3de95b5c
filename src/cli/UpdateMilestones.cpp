/*
 * Forwards calls to the wrapped library and counts the successful ones that mark progress: images
 * flashed, reboots, and device links made after a reboot. The results go back to the caller
 * unchanged. stage() and fraction() derive the update's position from these counters, so the code
 * making the calls need not report its progress separately.
 */
#include "cli/UpdateMilestones.h"

namespace {
constexpr int kImages = 3;
constexpr int kReboots = 2;
// Images, each reboot and each relink after it, and the verified end.
constexpr double kMilestones = kImages + 2 * kReboots + 1;
// Only links to this device name count as relinks.
const char kDeviceName[] = "inst0";
}  // namespace

UpdateMilestones::Stage UpdateMilestones::stage() const {
  // Each counter is copied once, so the tests below work on fixed values even if a call raises a
  // counter meanwhile.
  const int reboots = reboots_;
  const int relinks = relinks_;
  // Later stages are tested first. Two reboots with one relink is still RebootingSecond; the
  // second relink turns it into Verifying.
  if (reboots >= 2) return relinks >= 2 ? Stage::Verifying : Stage::RebootingSecond;
  if (reboots == 1) return relinks >= 1 ? Stage::WritingBack : Stage::RebootingFirst;
  return transfersBegun_ > 0 ? Stage::WritingImages : Stage::BeforeImages;
}

// The milestones are 3 images, 2 reboots, 2 relinks and the end, 8 in all. Three images, one
// reboot and one relink make 5 / 8 = 0.625; without the final flag the most is 7 / 8.
double UpdateMilestones::fraction() const {
  const int reached = imagesWritten_ + reboots_ + relinks_ + (done_ ? 1 : 0);
  return reached >= kMilestones ? 1.0 : reached / kMilestones;
}

std::int32_t UpdateMilestones::findVXIserver(std::int32_t index, std::string& server) {
  return lib_.findVXIserver(index, server);
}

std::int32_t UpdateMilestones::create_link(const std::string& device, std::int32_t arg1,
                                           std::int32_t arg2, std::int32_t arg3,
                                           std::int32_t& linkId) {
  // Links made before the first reboot find both counters at zero and do not count. After a reboot
  // the first successful link raises relinks_ to the number of reboots, so further links count
  // nothing until the next reboot, and a relink missed earlier is caught up.
  const std::int32_t result = lib_.create_link(device, arg1, arg2, arg3, linkId);
  // A device link made after a reboot is the relink of the rebooted unit.
  if (result == 0 && device == kDeviceName && relinks_ < reboots_) relinks_ = reboots_.load();
  return result;
}

std::int32_t UpdateMilestones::interface_name(std::int32_t selector, std::string& name) {
  return lib_.interface_name(selector, name);
}

std::int32_t UpdateMilestones::destroy_link(std::int32_t linkId) {
  return lib_.destroy_link(linkId);
}

std::int32_t UpdateMilestones::disconnectEth488() {
  return lib_.disconnectEth488();
}

std::int32_t UpdateMilestones::device_write(std::int32_t linkId, std::int32_t flags,
                                            const std::string& data) {
  return lib_.device_write(linkId, flags, data);
}

std::int32_t UpdateMilestones::device_read(std::int32_t linkId, std::int32_t flags,
                                           std::string& buffer, std::int32_t& size, char termChar) {
  return lib_.device_read(linkId, flags, buffer, size, termChar);
}

std::int32_t UpdateMilestones::queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                              std::int32_t& status) {
  return lib_.queryBusStatus(linkId, selector, status);
}

std::int32_t UpdateMilestones::mac_address(std::int32_t mode, std::string& text) {
  return lib_.mac_address(mode, text);
}

std::int32_t UpdateMilestones::flash_file(std::int32_t area, const std::string& fileName) {
  // Counted before the call, so stage() already says WritingImages while the first image is being
  // sent, and keeps saying so if that transfer fails.
  ++transfersBegun_;
  const std::int32_t result = lib_.flash_file(area, fileName);
  // The cap keeps a repeated transfer from taking the share of a later milestone: a fourth success
  // leaves the count at 3.
  if (result == 0 && imagesWritten_ < kImages) ++imagesWritten_;
  return result;
}

std::int32_t UpdateMilestones::flash_webservice(std::string& pageList) {
  return lib_.flash_webservice(pageList);
}

std::int32_t UpdateMilestones::commit_config() {
  return lib_.commit_config();
}

std::int32_t UpdateMilestones::reboot() {
  const std::int32_t result = lib_.reboot();
  // A failed reboot leaves the stage as it was. The cap of 2 also bounds relinks_, which is copied
  // from this counter.
  if (result == 0 && reboots_ < kReboots) ++reboots_;
  return result;
}

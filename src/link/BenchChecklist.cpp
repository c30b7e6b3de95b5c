#include "link/BenchChecklist.h"

#include <algorithm>

namespace {

const std::vector<BenchChecklistRow> kHeadings{
    {BenchFailure::NothingFound, "No unit answered the search. Check, then search again:"},
    {BenchFailure::SearchFailed, "The search could not be made. Check, then search again:"},
    {BenchFailure::LinkFailed, "The unit did not take the link. Check, then link again:"},
};

// The unit answers only at its factory default address, on its own network segment.
const std::vector<const char*> kChecks{
    "- the bench PC has an address in 192.168.0.x (netmask 255.255.255.0);",
    "- the unit is powered, its RDY LED on, on the same cable or switch as the PC;",
    "- the unit's LAN address was reset to 192.168.0.254 with its LAN reset button;",
    "- the firewall lets UDP and TCP port 111 and the unit's own TCP ports through.",
};

}  // namespace

const std::vector<BenchChecklistRow>& BenchChecklistTable() {
  return kHeadings;
}

const std::vector<const char*>& BenchChecks() {
  return kChecks;
}

std::vector<std::string> BenchChecklist(BenchFailure failure) {
  const auto row =
      std::find_if(kHeadings.begin(), kHeadings.end(),
                   [failure](const BenchChecklistRow& r) { return r.failure == failure; });
  std::vector<std::string> lines{row->heading};
  lines.insert(lines.end(), kChecks.begin(), kChecks.end());
  return lines;
}

void ShowBenchChecklist(OperatorDisplay& display, BenchFailure failure) {
  const std::vector<std::string> lines = BenchChecklist(failure);
  display.setProgress(lines.front());
  for (std::size_t i = 1; i < lines.size(); ++i) display.addProgress(lines[i]);
  display.refresh(Presenter::Box::Progress);
}

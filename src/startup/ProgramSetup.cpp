/*
 * Assembles the parts a front end works with and hands them out. Build() checks the command line's
 * shop and bench first, then starts the simulated unit if asked, picks one of two interface
 * libraries, and last ties the journal to the shop and the bench name. Each failure fills
 * `problem` and returns null, which destroys whatever was already made. The other methods forward
 * to those parts and rely on Build() having succeeded.
 */
#include "startup/ProgramSetup.h"

#include "journal/JournalFiles.h"
#include "journal/ShopAddress.h"
#include "journal/ShopHistory.h"
#include "journal/SqliteJournal.h"
#include "link/DllHostLibrary.h"
#include "link/NetworkLibrary.h"
#include "simulation/SimulatedUnit.h"

#include <algorithm>
#include <utility>

namespace {

// `folder` with the system's own separators.
std::string NativeSeparators(std::string folder) {
#ifdef _WIN32
  // In UTF-8 the byte of '/' never occurs inside a longer sequence, so replacing byte by byte
  // leaves other characters whole.
  std::replace(folder.begin(), folder.end(), '/', '\\');
#endif
  return folder;
}

}  // namespace

std::unique_ptr<ProgramSetup> ProgramSetup::Build(const StartOptions& options,
                                                  StartProblem& problem) {
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<ProgramSetup> setup(new ProgramSetup);
  // The shop's copy of the journal; the simulated mode's records stay on the bench.
  if (!options.simulate) {
    std::string why;
    setup->shop_ = MakeShopHistory(ShopAddressSetting(options.historyDb), why);
    // The text decides, not the pointer: a null shop with an empty `why` means that no shop was
    // named, and the start goes on without one.
    if (!why.empty()) {
      problem = {true, "--history-db: " + why};
      return nullptr;
    }
  }
  std::string bench;
  std::string why;
  // Checked before the simulated unit or a library host is started, so a bad name ends the start
  // with neither running.
  if (!ReadBenchName(UnitBytesOf(BenchSetting(options.bench)), bench, why)) {
    problem = {true, "--bench: " + why};
    return nullptr;
  }
  setup->imageFolder_ = NativeSeparators(options.filesFolder);
  vxi11::Config config;
  config.fileFolder = setup->imageFolder_;
  if (options.simulate) {
    if (!setup->startSimulatedUnit(options.simulation, problem)) return nullptr;
    // Needs the started unit: its own settings are laid over the config that already carries the
    // image folder.
    config = setup->simulated_->libraryConfig(config);
  }
  // The simulated mode wins: an interface library named as well is left unused here.
  if (!options.simulate && !options.interfaceLibrary.empty()) {
    // The maker's library reads the images from the host's working folder.
    DllHostCommand command;
    std::string why;
    // The order matters: FindDllHost() fills the command that Start() then consumes. Whichever of
    // them fails leaves its reason in `why`.
    if (!FindDllHost(options.interfaceLibrary, setup->imageFolder_, command, why) ||
        !(setup->dllHost_ = DllHostLibrary::Start(std::move(command), why))) {
      problem = {false, why};
      return nullptr;
    }
  } else {
    // Exactly one of dllHost_ and library_ is set from here on, and library() counts on it.
    setup->library_ = std::make_unique<NetworkLibrary>(std::move(config));
  }
  setup->journal_ =
      std::make_unique<SqliteJournal>(JournalFolder(options.simulate), options.filesFolder);
  // The journal gets a plain pointer, null without a shop; shop_ stays the owner and has to
  // outlive the journal.
  setup->journal_->setShop(setup->shop_.get());
  setup->journal_->setBench(bench);
  return setup;
}

// Defined here because the header only declares the parts' classes, and std::unique_ptr needs the
// complete types to delete them.
ProgramSetup::~ProgramSetup() = default;

bool ProgramSetup::startSimulatedUnit(const sim::UnitSettings& settings, StartProblem& problem) {
  simulated_ = std::make_unique<SimulatedUnit>(settings);
  std::string error;
  if (simulated_->start(error)) return true;
  problem = {false, "the simulated unit could not start: " + error};
  return false;
}

InterfaceLibrary& ProgramSetup::library() {
  if (dllHost_) return *dllHost_;
  return *library_;
}

std::string ProgramSetup::interfaceLibraryFile() const {
  return dllHost_ ? dllHost_->command().libraryFile : std::string();
}

std::string ProgramSetup::interfaceLibraryHow() const {
  if (!dllHost_) return std::string();
  const DllHostCommand& command = dllHost_->command();
  return "through " + command.hostProgram + (command.underWine ? " under wine" : "");
}

void ProgramSetup::setLibraryNotice(std::function<void(const std::string&)> notice) {
  // Without the host library the callback is simply dropped.
  if (dllHost_) dllHost_->setNotice(std::move(notice));
}

UpdateJournal& ProgramSetup::journal() {
  return *journal_;
}

bool ProgramSetup::openJournal(std::string& problem) {
  return journal_->open(problem);
}

void ProgramSetup::setShopNotice(std::function<void(const std::string&)> notice,
                                 std::function<void()> answered) {
  if (shop_) shop_->setNotice(std::move(notice), std::move(answered));
}

void ProgramSetup::setShopRemark(std::function<void(ShopRemarkKind, const std::string&)> remark) {
  if (shop_) shop_->setRemark(std::move(remark));
}

std::optional<std::uint16_t> ProgramSetup::simulatedPortmapperPort() const {
  if (!simulated_) return std::nullopt;
  return simulated_->portmapperPort();
}

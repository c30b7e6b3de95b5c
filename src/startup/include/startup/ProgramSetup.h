#pragma once

#include "core/ShopRemarkKind.h"
#include "core/UpdateJournal.h"
#include "link/InterfaceLibrary.h"
#include "startup/StartErrors.h"
#include "startup/StartOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DllHostLibrary;
class NetworkLibrary;
class ShopHistory;
class SimulatedUnit;
class SqliteJournal;

// What a front end works with, built in one place from the options both take: the interface
// library (on the network, or on the simulated unit inside the program, reached on loopback
// under the unit's factory default address), the update journal of the real or the simulated
// units with the shop's copy, and the folder of the images. No toolkit; the front end only
// presents.
class ProgramSetup {
 public:
  // Starts the simulated unit when asked to. Empty with `problem` when the setup cannot be
  // made: a shop's database named wrongly (a wrong use), or a simulated unit that cannot bind
  // its sockets. Nothing has touched the network or the journal then.
  static std::unique_ptr<ProgramSetup> Build(const StartOptions& options, StartProblem& problem);
  ~ProgramSetup();
  ProgramSetup(const ProgramSetup&) = delete;
  ProgramSetup& operator=(const ProgramSetup&) = delete;

  InterfaceLibrary& library();
  // The maker's interface library in use (its absolute path), with how it runs ("through
  // vxi11-dll-host.exe under wine"); empty when the program's own library is in use.
  std::string interfaceLibraryFile() const;
  std::string interfaceLibraryHow() const;
  // Told when the maker's library did not answer a call or its host ended, with one line that
  // names the library; nothing with the program's own library.
  void setLibraryNotice(std::function<void(const std::string&)> notice);
  // Opened at its first use, or by openJournal(); without it no unit is changed.
  UpdateJournal& journal();
  // Opens the journal now. False with `problem` (its path and the reason).
  bool openJournal(std::string& problem);

  // The journal is copied to a shop's database (never in the simulated mode).
  bool copiesToShop() const { return shop_ != nullptr; }
  // Told once each time the shop's server stops answering, with one line that names it and why;
  // `answered` when it answers again. Nothing without a shop.
  void setShopNotice(std::function<void(const std::string&)> notice,
                     std::function<void()> answered = {});
  // Told of each of the shop's remarks (ShopHistory::setRemark): a connection that is not
  // encrypted, a record left out.
  void setShopRemark(std::function<void(ShopRemarkKind, const std::string&)> remark);

  // Where the procedures and the library read the images and web pages, in the system's own
  // separators; empty: the working folder.
  const std::string& imageFolder() const { return imageFolder_; }
  // The port of the simulated unit's portmapper on loopback; none when the program works on the
  // network.
  std::optional<std::uint16_t> simulatedPortmapperPort() const;

 private:
  ProgramSetup() = default;
  bool startSimulatedUnit(const sim::UnitSettings& settings, StartProblem& problem);

  // Built in this order and ended in the reverse one: the journal before the shop it copies to,
  // the library before the simulated unit it reaches.
  std::string imageFolder_;
  std::unique_ptr<SimulatedUnit> simulated_;
  std::unique_ptr<NetworkLibrary> library_;
  std::unique_ptr<DllHostLibrary> dllHost_;  // instead of library_, with --interface-library
  std::unique_ptr<ShopHistory> shop_;
  std::unique_ptr<SqliteJournal> journal_;
};

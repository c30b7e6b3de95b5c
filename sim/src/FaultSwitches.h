/*
 * Keeps a set of fault settings behind one mutex, together with a counter of setting changes that
 * can trigger a cut. Setters and getters each lock for a single access, so a new value takes
 * effect at the next read, and two reads in a row may see different settings. Failure codes sit in
 * maps where a missing key means no failure. For a cut, cutAfterChange() arms a change number,
 * changed() counts up to it and returns the cut, and requestOutage() leaves a flag that
 * takeOutage() consumes.
 */
#pragma once

// Faults on demand, read by the server threads and set by tests at any time.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "sim/UnitSimulator.h"

namespace sim {

class FaultSwitches {
 public:
  void failOperation(Operation op, int code) { set(operations_, op, code); }
  void failFlashArea(int area, int code) { set(areas_, area, code); }
  // A device write whose command header (upper case, as CommandHeader gives it) is `header`
  // is refused with `code`.
  void failCommand(const std::string& header, int code) { set(commands_, header, code); }
  // The code an operation must fail with, 0 for none.
  int operationFailure(Operation op) const { return get(operations_, op); }
  int flashAreaFailure(int area) const { return get(areas_, area); }
  int commandFailure(const std::string& header) const { return get(commands_, header); }

  // Both values change under one lock, so rebootReturn() can't pair a new mode with an old delay.
  void setRebootReturn(RebootReturn how, int lateExtraMs) {
    std::lock_guard<std::mutex> lock(mu_);
    rebootReturn_ = how;
    lateExtraMs_ = lateExtraMs;
  }
  RebootReturn rebootReturn(int& lateExtraMs) const {
    std::lock_guard<std::mutex> lock(mu_);
    lateExtraMs = lateExtraMs_;
    return rebootReturn_;
  }

  void setChangeNotice(std::function<void(int, const std::string&)> notice) {
    std::lock_guard<std::mutex> lock(mu_);
    changeNotice_ = std::move(notice);
  }
  // `n` is compared with the running count, not counted from this call: after 3 changes, n = 5
  // cuts at the second change from now, and n = 3 no longer matches.
  void cutAfterChange(int n, ChangeCut cut, int outageMs) {
    std::lock_guard<std::mutex> lock(mu_);
    cutAt_ = n;
    cutAfter_ = cut;
    outageMs_ = outageMs;
  }
  // Counts one change (`what`: the command) and tells it; the cut due after it.
  ChangeCut changed(const std::string& what) {
    // Called through a copy after the lock is released: a notice that uses these switches would
    // otherwise deadlock on the non-recursive mutex.
    std::function<void(int, const std::string&)> notice;
    int number = 0;
    ChangeCut cut = ChangeCut::None;
    {
      std::lock_guard<std::mutex> lock(mu_);
      number = ++changes_;
      notice = changeNotice_;
      // The cut is settled before the notice runs, so a notice that arms a new cut affects later
      // changes only.
      if (number == cutAt_) cut = cutAfter_;
    }
    if (notice) notice(number, what);
    return cut;
  }
  int outageMs() const { return load(outageMs_); }
  // A LinkDown asks the power loop for an outage in place of a reboot.
  void requestOutage() { store(outagePending_, true); }
  // Reading and resetting under one lock hands a request to one caller only; requests made before
  // a take merge into one.
  bool takeOutage() {
    std::lock_guard<std::mutex> lock(mu_);
    const bool pending = outagePending_;
    outagePending_ = false;
    return pending;
  }

  void setReplyDelayMs(int ms) { store(replyDelayMs_, ms); }
  int replyDelayMs() const { return load(replyDelayMs_); }
  void setMalformedReplies(bool on) { store(malformed_, on); }
  bool malformedReplies() const { return load(malformed_); }
  void setCutReplies(bool on) { store(cut_, on); }
  bool cutReplies() const { return load(cut_); }
  void setDropTransferAfterBytes(std::int64_t n) { store(dropAfter_, n); }
  std::int64_t dropTransferAfterBytes() const { return load(dropAfter_); }
  void setDuplicateDiscoveryReplies(int copies) { store(discoveryCopies_, copies); }
  int discoveryReplyCopies() const { return load(discoveryCopies_); }
  void setPortmapperSilent(bool on) { store(portmapperSilent_, on); }
  bool portmapperSilent() const { return load(portmapperSilent_); }

  // Peers that bend the protocol.
  void setAnnouncedMaxRecvSize(std::int64_t n) { store(peer_.announcedMaxRecvSize, n); }
  std::int64_t announcedMaxRecvSize() const { return load(peer_.announcedMaxRecvSize); }
  void setWriteAcceptBytes(std::int64_t n) { store(peer_.writeAcceptBytes, n); }
  std::int64_t writeAcceptBytes() const { return load(peer_.writeAcceptBytes); }
  void setReadWithoutEnd(bool on) { store(peer_.readWithoutEnd, on); }
  bool readWithoutEnd() const { return load(peer_.readWithoutEnd); }
  // A stalled connection polls this until it is negative, so clear() ends the stall too.
  void setStallTransferAfterBytes(std::int64_t n) { store(peer_.stallAfter, n); }
  std::int64_t stallTransferAfterBytes() const { return load(peer_.stallAfter); }
  void setNotAccepting(bool on) { store(peer_.notAccepting, on); }
  bool notAccepting() const { return load(peer_.notAccepting); }

  // The change notice, the change count, an armed cut and a pending outage survive this, so
  // numbering carries on.
  void clear() {
    std::lock_guard<std::mutex> lock(mu_);
    peer_ = PeerFaults{};
    operations_.clear();
    areas_.clear();
    commands_.clear();
    rebootReturn_ = RebootReturn::Normal;
    lateExtraMs_ = 0;
    replyDelayMs_ = 0;
    malformed_ = false;
    cut_ = false;
    dropAfter_ = -1;
    discoveryCopies_ = 1;
    portmapperSilent_ = false;
  }

 private:
  template <typename K>
  void set(std::map<K, int>& table, const K& key, int code) {
    std::lock_guard<std::mutex> lock(mu_);
    // Code 0 is never stored, so the 0 from get() can only mean no failure.
    if (code == 0) {
      table.erase(key);
    } else {
      table[key] = code;
    }
  }
  template <typename K>
  int get(const std::map<K, int>& table, const K& key) const {
    std::lock_guard<std::mutex> lock(mu_);
    const auto it = table.find(key);
    return it == table.end() ? 0 : it->second;
  }
  template <typename T>
  void store(T& field, T value) {
    std::lock_guard<std::mutex> lock(mu_);
    field = value;
  }
  // Returns a copy, since a reference would be read after the lock is gone.
  template <typename T>
  T load(const T& field) const {
    std::lock_guard<std::mutex> lock(mu_);
    return field;
  }

  // clear() resets these by assigning a fresh PeerFaults, so a field added here needs only its
  // default.
  struct PeerFaults {
    std::int64_t announcedMaxRecvSize = -1;
    std::int64_t writeAcceptBytes = -1;
    bool readWithoutEnd = false;
    std::int64_t stallAfter = -1;
    bool notAccepting = false;
  };

  // Mutable because the const getters lock it too.
  mutable std::mutex mu_;
  PeerFaults peer_;
  std::map<Operation, int> operations_;
  std::map<int, int> areas_;
  std::map<std::string, int> commands_;
  RebootReturn rebootReturn_ = RebootReturn::Normal;
  int lateExtraMs_ = 0;
  int replyDelayMs_ = 0;
  bool malformed_ = false;
  bool cut_ = false;
  std::int64_t dropAfter_ = -1;
  int discoveryCopies_ = 1;
  bool portmapperSilent_ = false;
  std::function<void(int, const std::string&)> changeNotice_;
  int changes_ = 0;
  int cutAt_ = 0;  // 0: none
  ChangeCut cutAfter_ = ChangeCut::None;
  int outageMs_ = 0;
  bool outagePending_ = false;
};

}  // namespace sim

/*
 * Runs one simulated unit: a ServerSession answers clients, and a background thread replaces that
 * session when the unit reboots or loses its link. start() opens the first session and the thread;
 * the session's callback then merely sets a flag that wakes powerLoop(), which tears down, waits
 * out the silence and opens the next session. Two mutexes split the state: mu_ covers session,
 * flags and ports, while unit_.mu covers the model and the links. The code here takes them one
 * after the other, never nested.
 */
#include "sim/UnitSimulator.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PortHold.h"
#include "ServerSession.h"
#include "SharedUnit.h"

namespace sim {

class UnitSimulator::Impl {
 public:
  explicit Impl(UnitConfig config) : unit_(config) {}
  ~Impl() { stop(); }

  bool start();
  void stop();
  void requestReboot();
  void powerLoop();
  UnitSnapshot snapshot() const;

  // Outlives each session, so the model and the faults carry over from one to the next; declared
  // first, it is also destroyed last.
  SharedUnit unit_;
  mutable std::mutex mu_;  // guards everything below
  mutable std::condition_variable changed_;
  std::unique_ptr<ServerSession> session_;
  std::thread power_;
  bool running_ = false;
  bool online_ = false;
  bool stopRequested_ = false;
  bool rebootRequested_ = false;
  int reboots_ = 0;
  SessionPorts ports_;
  std::string lastError_;
};

// Returns true at once when already running. A failed open() leaves running_ false and keeps its
// message, so start() can be tried again.
bool UnitSimulator::Impl::start() {
  std::lock_guard<std::mutex> lock(mu_);
  if (running_) return true;
  auto session = std::make_unique<ServerSession>(unit_, [this] { requestReboot(); });
  SessionPorts wanted;
  wanted.portmapper = unit_.config.portmapperPort;
  wanted.programs.core = unit_.config.corePort;
  wanted.programs.service = unit_.config.servicePort;
  std::string error;
  if (!session->open(wanted, {}, error)) {
    lastError_ = error;
    return false;
  }
  ports_ = session->ports();
  session_ = std::move(session);
  running_ = true;
  online_ = true;
  stopRequested_ = false;
  rebootRequested_ = false;
  // The thread starts with mu_ still held, so powerLoop() blocks on its first lock until start()
  // returns.
  power_ = std::thread(&Impl::powerLoop, this);
  changed_.notify_all();
  return true;
}

// Asks powerLoop() to end and waits for it; the loop itself closes the session. The destructor
// calls this too, and a repeated call ends at the running_ check.
void UnitSimulator::Impl::stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!running_) return;
    stopRequested_ = true;
  }
  changed_.notify_all();
  // Joined with mu_ released, because powerLoop() needs it to see the request and finish; holding
  // it here would deadlock.
  power_.join();
  std::lock_guard<std::mutex> lock(mu_);
  running_ = false;
  online_ = false;
  changed_.notify_all();
}

// Called through the session's callback, so it leaves the teardown to powerLoop() and no session
// is destroyed from within its own call. Requests that arrive before the loop looks merge into
// one.
void UnitSimulator::Impl::requestReboot() {
  std::lock_guard<std::mutex> lock(mu_);
  rebootRequested_ = true;
  changed_.notify_all();
}

// Owns the session: takes it down on a reboot, keeps silent, brings up a new one.
void UnitSimulator::Impl::powerLoop() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    changed_.wait(lock, [this] { return stopRequested_ || rebootRequested_; });
    // Stop wins when both requests are pending.
    if (stopRequested_) break;
    rebootRequested_ = false;
    // An outage (the link down) keeps what the unit holds and lasts as long as it was asked.
    const bool outage = unit_.faults.takeOutage();
    if (!outage) ++reboots_;
    // Moved out under the lock but destroyed after the unlock: requestReboot() needs mu_, so a
    // callback still under way could otherwise block the teardown.
    auto old = std::move(session_);
    const ProgramPorts before = ports_.programs;
    const std::uint16_t portmapperPort = ports_.portmapper;
    ports_.programs = {};
    lock.unlock();
    old.reset();  // every connection and link ends here
    PortHold hold;
    hold.take(unit_.config.bindAddress, portmapperPort);
    {
      std::lock_guard<std::mutex> unitLock(unit_.mu);
      unit_.links.clear();
      if (!outage) unit_.model.reboot();
    }
    int lateExtraMs = 0;
    const RebootReturn how = unit_.faults.rebootReturn(lateExtraMs);
    lock.lock();
    // Offline only once the old session has gone: until then it may still answer a search.
    online_ = false;
    changed_.notify_all();
    // Never applies to a real reboot; a link outage still ends after its time.
    if (how == RebootReturn::Never && !outage) {
      changed_.wait(lock, [this] { return stopRequested_; });
      break;
    }
    // With rebootSilentMs 2000 and a late return of 500 ms more, the unit is silent for 2500 ms;
    // an outage uses outageMs() alone.
    const int silentMs =
        outage ? unit_.faults.outageMs()
               : unit_.config.rebootSilentMs + (how == RebootReturn::Late ? lateExtraMs : 0);
    if (changed_.wait_for(lock, std::chrono::milliseconds(silentMs),
                          [this] { return stopRequested_; })) {
      break;
    }
    hold.release();
    auto session = std::make_unique<ServerSession>(unit_, [this] { requestReboot(); });
    SessionPorts wanted;
    // The port the last session reported, not the configured one: with portmapperPort 0 the unit
    // asks for the same port it had before.
    wanted.portmapper = ports_.portmapper;
    wanted.programs.core = unit_.config.corePort;
    wanted.programs.service = unit_.config.servicePort;
    std::string error;
    if (!session->open(wanted, before, error)) {
      // The unit then stays offline, with running_ still true, until stop() ends the loop.
      lastError_ = "after reboot: " + error;
      changed_.wait(lock, [this] { return stopRequested_; });
      break;
    }
    ports_ = session->ports();
    session_ = std::move(session);
    // Drops requests made while the unit was down. One from the new session has to wait for mu_,
    // so it is set later and survives.
    rebootRequested_ = false;
    online_ = true;
    changed_.notify_all();
  }
  // Empty when the loop ended during the silence or after a failed open(); reset() then does
  // nothing.
  auto last = std::move(session_);
  online_ = false;
  lock.unlock();
  last.reset();
  std::lock_guard<std::mutex> unitLock(unit_.mu);
  unit_.links.clear();
}

// Takes the two locks in turn, so the two halves may describe slightly different moments, for
// example around a reboot.
UnitSnapshot UnitSimulator::Impl::snapshot() const {
  UnitSnapshot s;
  {
    std::lock_guard<std::mutex> lock(mu_);
    s.reboots = reboots_;
    s.online = online_;
    s.corePort = ports_.programs.core;
    s.abortPort = ports_.programs.abort;
    s.servicePort = ports_.programs.service;
  }
  std::lock_guard<std::mutex> lock(unit_.mu);
  s.running = unit_.model.running();
  s.saved = unit_.model.saved();
  s.flashAreas = unit_.model.flashAreas();
  s.webPages = unit_.model.webPages();
  s.linksCreated = unit_.linksCreated;
  s.linksDestroyed = unit_.linksDestroyed;
  s.openLinks = unit_.links.size();
  return s;
}

UnitSimulator::UnitSimulator(UnitConfig config)
    : impl_(std::make_unique<Impl>(std::move(config))) {}
// Defined here, where Impl is complete, as unique_ptr needs; ~Impl() stops the thread.
UnitSimulator::~UnitSimulator() = default;

bool UnitSimulator::start() {
  return impl_->start();
}
void UnitSimulator::stop() {
  impl_->stop();
}

std::string UnitSimulator::lastError() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->lastError_;
}

std::uint16_t UnitSimulator::portmapperPort() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->ports_.portmapper;
}

std::uint16_t UnitSimulator::corePort() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->ports_.programs.core;
}

std::uint16_t UnitSimulator::servicePort() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->ports_.programs.service;
}

const std::string& UnitSimulator::bindAddress() const {
  return impl_->unit_.config.bindAddress;
}

bool UnitSimulator::isOnline() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->online_;
}

bool UnitSimulator::waitOnline(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mu_);
  return impl_->changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return impl_->online_; });
}

// Also true before start() and after stop(). An offline spell that ends before this thread gets
// mu_ again goes unseen.
bool UnitSimulator::waitOffline(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mu_);
  return impl_->changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return !impl_->online_; });
}

UnitSnapshot UnitSimulator::snapshot() const {
  return impl_->snapshot();
}

// This and the setters below go straight to unit_.faults without taking mu_, so they also work
// before start().
void UnitSimulator::failOperation(Operation op, int errorCode) {
  impl_->unit_.faults.failOperation(op, errorCode);
}
void UnitSimulator::failFlashArea(int area, int errorCode) {
  impl_->unit_.faults.failFlashArea(area, errorCode);
}
void UnitSimulator::failCommand(const std::string& header, int errorCode) {
  impl_->unit_.faults.failCommand(CommandHeader(header), errorCode);
}
void UnitSimulator::setRebootReturn(RebootReturn how, int lateExtraMs) {
  impl_->unit_.faults.setRebootReturn(how, lateExtraMs);
}
void UnitSimulator::setChangeNotice(std::function<void(int, const std::string&)> notice) {
  impl_->unit_.faults.setChangeNotice(std::move(notice));
}
void UnitSimulator::cutAfterChange(int n, ChangeCut cut, int outageMs) {
  impl_->unit_.faults.cutAfterChange(n, cut, outageMs);
}
void UnitSimulator::setReplyDelayMs(int ms) {
  impl_->unit_.faults.setReplyDelayMs(ms);
}
void UnitSimulator::setMalformedReplies(bool on) {
  impl_->unit_.faults.setMalformedReplies(on);
}
void UnitSimulator::setCutReplies(bool on) {
  impl_->unit_.faults.setCutReplies(on);
}
void UnitSimulator::setDropTransferAfterBytes(std::int64_t n) {
  impl_->unit_.faults.setDropTransferAfterBytes(n);
}
void UnitSimulator::setDuplicateDiscoveryReplies(int copies) {
  impl_->unit_.faults.setDuplicateDiscoveryReplies(copies);
}
void UnitSimulator::setPortmapperSilent(bool on) {
  impl_->unit_.faults.setPortmapperSilent(on);
}
void UnitSimulator::setAnnouncedMaxRecvSize(std::int64_t n) {
  impl_->unit_.faults.setAnnouncedMaxRecvSize(n);
}
void UnitSimulator::setWriteAcceptBytes(std::int64_t n) {
  impl_->unit_.faults.setWriteAcceptBytes(n);
}
void UnitSimulator::setReadWithoutEnd(bool on) {
  impl_->unit_.faults.setReadWithoutEnd(on);
}
void UnitSimulator::setStallTransferAfterBytes(std::int64_t n) {
  impl_->unit_.faults.setStallTransferAfterBytes(n);
}
void UnitSimulator::setNotAccepting(bool on) {
  impl_->unit_.faults.setNotAccepting(on);
}
void UnitSimulator::clearFaults() {
  impl_->unit_.faults.clear();
}

}  // namespace sim

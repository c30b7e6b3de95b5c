#pragma once

// A simulated model 6210 interface unit on the network: its own portmapper (UDP and TCP), the
// VXI-11 core and abort channels and the unit's service program. Plain C++17, no Qt.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// What the unit holds in its settings. The same fields make up the running and the saved set.
struct UnitState {
  std::string manufacturer = "Vantrel Electronics";
  std::string model = "6210";
  std::string serial = "1234567";
  std::string revision = "00.06";
  std::string firmwareDate = "180315";  // yymmdd, shown as "Ver 18.03.15"
  std::string mac = "00-0D-3F-12-34-56";
  std::string userIdn;  // empty: no user identification
  bool calLocked = false;
  std::string calDate;
  // When not empty, the identification answer exactly as given instead of the built one.
  std::string rawIdn;
};

// How the unit keeps its connections and links free for clients that use them.
//
// A connection that holds no device link is closed after kIdleConnectionCloseMs without a
// completed call, so that idle or slow clients cannot hold the unit's connections. A NULL call
// (the RPC ping) does nothing and keeps no connection open.
constexpr int kIdleConnectionCloseMs = 10000;
// A connection that holds links and has made no call (other than NULL) for
// kLinkedIdleCloseMs is closed, and its links freed, once another client has been refused a
// link for want of room (create_link answered 9, out of resources) since its last call; that
// client gets a link when it asks again. Long enough for a client that keeps its link alive
// between long operations on other connections.
constexpr int kLinkedIdleCloseMs = 300000;
// TCP keepalive on every connection: after kKeepAliveIdleMs without traffic the unit probes the
// client every kKeepAliveIntervalMs, and kKeepAliveProbes unanswered probes end the
// connection. Unacknowledged data gives up after the same total, so a client that vanished
// (cable pulled: no FIN, no RST) loses its connection and its links within 90 seconds.
constexpr int kKeepAliveIdleMs = 30000;
constexpr int kKeepAliveIntervalMs = 10000;
constexpr int kKeepAliveProbes = 6;
// Connections served at once on each listener; one more is refused as busy. Every refused
// connection gets the busy answer to its first call.
constexpr std::size_t kMaxConnectionsPerListener = 64;

struct KeepAlive {
  int idleMs = kKeepAliveIdleMs;
  int intervalMs = kKeepAliveIntervalMs;
  int probes = kKeepAliveProbes;
};

struct UnitConfig {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t portmapperPort = 111;  // 0: ephemeral, see UnitSimulator::portmapperPort()
  std::uint16_t corePort = 0;          // 0: ephemeral (always new ones after a reboot)
  std::uint16_t servicePort = 0;       // 0: ephemeral (always new ones after a reboot)
  std::uint32_t maxRecvSize = 1024;
  // Away for this long after a reboot: nothing answers, though the portmapper's port stays
  // held so that the unit comes back on it.
  int rebootSilentMs = 2000;
  std::string factoryMac = "00-0D-3F-00-00-01";
  int idleCloseMs = kIdleConnectionCloseMs;
  int linkedIdleCloseMs = kLinkedIdleCloseMs;
  KeepAlive keepAlive;
  std::size_t maxConnections = kMaxConnectionsPerListener;
  // False: the unit speaks only the standard VXI-11 core channel, as any instrument does; its
  // portmapper answers port 0 for the service program.
  bool offersServiceProgram = true;
  UnitState state;  // running and saved settings at start
};

// Operations that a fault can make fail.
enum class Operation {
  CreateLink,
  DeviceWrite,
  DeviceRead,
  DeviceDocmd,
  DestroyLink,
  GetInterfaceName,
  GetMac,
  SetMac,
  TransferBegin,
  TransferData,
  TransferEnd,
  Commit,
  Reboot,
};

// What the unit does right after the change it counts as number n (see cutAfterChange()).
enum class ChangeCut {
  None,
  HoldReply,  // the change is made; its reply waits until the client closes the connection
  LinkDown,   // the change is made, no reply leaves, and the unit is off the network a while
};

// How the unit comes back after a reboot.
enum class RebootReturn {
  Normal,  // after rebootSilentMs
  Late,    // after rebootSilentMs + rebootLateExtraMs
  Never,   // stays away until stop()
};

struct UnitSnapshot {
  UnitState running;
  UnitState saved;
  // Flash areas (-1, 100, 101) as the whole image file last written; missing: never written.
  std::map<int, std::vector<std::uint8_t>> flashAreas;
  std::map<std::string, std::vector<std::uint8_t>> webPages;
  std::uint64_t linksCreated = 0;
  std::uint64_t linksDestroyed = 0;  // destroy_link, and links dropped with their connection
  std::size_t openLinks = 0;
  int reboots = 0;
  bool online = false;  // false while stopped or rebooting
  std::uint16_t corePort = 0;
  std::uint16_t abortPort = 0;
  std::uint16_t servicePort = 0;
};

class UnitSimulator {
 public:
  explicit UnitSimulator(UnitConfig config = {});
  ~UnitSimulator();  // stops
  UnitSimulator(const UnitSimulator&) = delete;
  UnitSimulator& operator=(const UnitSimulator&) = delete;

  // Binds every listener and starts serving. False (with lastError()) when a port cannot be
  // bound. Calling start() on a running unit does nothing.
  bool start();
  // Closes every socket and joins every thread; prompt, also while rebooting.
  void stop();
  std::string lastError() const;

  std::uint16_t portmapperPort() const;  // the bound port, stable across reboots
  std::uint16_t corePort() const;        // 0 while silent
  std::uint16_t servicePort() const;     // 0 while silent or without a service program
  const std::string& bindAddress() const;
  // Online from start() until a reboot's old session has wholly gone (it may answer until then).
  bool isOnline() const;
  // Waits until the unit answers again (after a reboot); false on time-out.
  bool waitOnline(int timeoutMs) const;
  // Waits until a reboot has taken the unit off the network; false on time-out.
  bool waitOffline(int timeoutMs) const;

  UnitSnapshot snapshot() const;

  // Fault switches: settable at any time from any thread.
  void failOperation(Operation op, int errorCode);  // errorCode 0 clears
  void failFlashArea(int area, int errorCode);      // TRANSFER_END to that target; 0 clears
  // Device writes of a command with this header ("DIAG:SN", any case) are refused; 0 clears.
  void failCommand(const std::string& header, int errorCode);
  void setRebootReturn(RebootReturn how, int lateExtraMs = 0);
  // The unit counts every change it is told to make, from 1: a device write that sets
  // something, a stored image or web page, a MAC write, a save, a reboot. `notice` hears each
  // (its number and the command, on a server thread); after change `n`, `cut` follows (a
  // LinkDown keeps the unit off the network for `outageMs`, keeping what it holds).
  void setChangeNotice(std::function<void(int, const std::string&)> notice);
  void cutAfterChange(int n, ChangeCut cut, int outageMs = 0);
  void setReplyDelayMs(int ms);                    // every RPC reply (portmapper too) is late
  void setMalformedReplies(bool on);               // core and service replies that cannot decode
  void setCutReplies(bool on);                     // send half a reply record, then close
  void setDropTransferAfterBytes(std::int64_t n);  // close mid-transfer past n bytes; -1 off
  void setDuplicateDiscoveryReplies(int copies);   // UDP GETPORT answered this many times
  void setPortmapperSilent(bool on);               // portmapper takes calls but never answers
  // Peers that bend the protocol; each off with -1 or false.
  void setAnnouncedMaxRecvSize(std::int64_t n);     // create_link announces n, not the real size
  void setWriteAcceptBytes(std::int64_t n);         // device_write takes at most n bytes a call
  void setReadWithoutEnd(bool on);                  // device_read replies never end the message
  void setStallTransferAfterBytes(std::int64_t n);  // stop reading mid-transfer past n bytes
  void setNotAccepting(bool on);                    // listeners take no new TCP connection
  void clearFaults();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim

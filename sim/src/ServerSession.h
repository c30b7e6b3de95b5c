#pragma once

// One powered-on period of the simulated unit: every listener and connection it serves until
// it reboots or stops. close() shuts every socket and joins every thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Portmapper.h"
#include "RefusalDesk.h"
#include "SharedUnit.h"
#include "vxi11/socket_util.h"

namespace sim {

class CoreChannel;
class ServiceProgram;

struct SessionPorts {
  std::uint16_t portmapper = 0;
  ProgramPorts programs;
};

class ServerSession {
 public:
  ServerSession(SharedUnit& unit, std::function<void()> requestReboot);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // Binds every listener; `wanted` holds fixed ports or 0, `avoid` ports that must change
  // (the ones before a reboot). False with `error` when a port cannot be had.
  bool open(const SessionPorts& wanted, const ProgramPorts& avoid, std::string& error);
  void close();
  const SessionPorts& ports() const { return ports_; }

 private:
  enum class Program { Portmapper, Core, Abort, Service };
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // What one connection answers its calls with: the program, and the connection's own state of
  // the core channel or the service program.
  struct Served {
    explicit Served(SharedUnit& unit, Program program);
    ~Served();
    Program program;
    std::unique_ptr<CoreChannel> core;
    std::unique_ptr<ServiceProgram> service;
  };

  // Serves the listener until the session closes, then closes it.
  void acceptLoop(vxi11::net::Socket* listener, Program program);
  void portmapperUdpLoop();
  void serveConnection(vxi11::net::SocketHandle socket, Program program);
  // The outcome of one call; `ping` is set for a NULL call. False when the connection cannot
  // go on.
  bool answerCall(Served& served, const vxi11::Bytes& record, std::size_t length,
                  CallOutcome& outcome, bool& ping);
  void forgetConnection(vxi11::net::SocketHandle socket);
  // Binds the extra UDP sockets that hear the broadcasts of the bound address's network.
  bool bindBroadcastListeners(in_addr host, std::string& error);
  // Sends the reply as the faults of the moment want it; false when the connection must close.
  bool sendReply(vxi11::net::SocketHandle socket, Program program, const vxi11::Bytes& reply);
  // Returns once the client closed its end of the connection (or after a bound).
  void waitForClientToClose(vxi11::net::SocketHandle socket) const;
  // Sleeps for ms unless the session closes first.
  void pause(int ms) const;

  SharedUnit& unit_;
  std::function<void()> requestReboot_;
  SessionPorts ports_;
  vxi11::net::Socket portmapperTcp_, portmapperUdp_, core_, abort_, service_;
  // Receive only: answers leave from portmapperUdp_, the unit's own address.
  std::vector<vxi11::net::Socket> broadcastUdp_;
  std::vector<std::thread> loops_;
  std::atomic<bool> stopListening_{false};  // set first: the listeners close
  std::atomic<bool> closing_{false};        // then every connection and loop ends
  std::mutex listenersMu_;
  std::condition_variable listenersClosed_;
  int listenersOpen_ = 0;  // accept loops whose listener is still open
  std::mutex connectionsMu_;
  std::set<vxi11::net::SocketHandle> connections_;
  RefusalDesk refusals_;
};

}  // namespace sim

#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class QAbstractEventDispatcher;

// Runs blocking work (a library call, a timed wait) on a worker thread while the window's
// thread waits for it and keeps handling its events: repaints, the window manager's liveness
// pings, timers and posted events. Which of those events may act is the window's business
// (frm1 discards operator input and holds back handlers while one runs); this class only
// keeps the thread's event loop turning, and never lets two pieces of work overlap: the
// library serves one call at a time.
class WindowAliveCall {
 public:
  WindowAliveCall();
  ~WindowAliveCall();
  WindowAliveCall(const WindowAliveCall&) = delete;
  WindowAliveCall& operator=(const WindowAliveCall&) = delete;

  // Returns true once `work` has ended, and throws what it threw. Without an event loop to
  // keep turning, the work runs right here, blocking as a plain call would. Called again from
  // an event handled during a wait, it refuses: returns false at once without running `work`.
  [[nodiscard]] bool run(const std::function<void()>& work);

  // Work is running: a call made now would be refused. Window's thread only.
  bool inFlight() const { return inFlight_; }
  // Called on the window's thread each time a piece of work has ended, so that what was held
  // back while it ran can follow.
  void setWorkEndedHandler(std::function<void()> handler) { workEnded_ = std::move(handler); }

 private:
  void runOnWorker(const std::function<void()>& work, QAbstractEventDispatcher* dispatcher);
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  QAbstractEventDispatcher* waiter_ = nullptr;  // the waiting thread's, woken when the job ends
  bool jobDone_ = false;
  std::exception_ptr jobError_;
  bool stopping_ = false;
  bool inFlight_ = false;  // run() is running work; touched only by the window's thread
  std::function<void()> workEnded_;
  std::thread worker_;
};

#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class QAbstractEventDispatcher;

// Runs blocking work (a library call, a timed wait) on a worker thread while the window's
// thread waits for it and keeps handling its events: repaints, the window manager's liveness
// pings, timers and posted events. Which of those events may act is the window's business
// (frm1 discards operator input and holds back handlers while one runs); this class only
// keeps the thread's event loop turning.
class WindowAliveCall {
 public:
  WindowAliveCall();
  ~WindowAliveCall();
  WindowAliveCall(const WindowAliveCall&) = delete;
  WindowAliveCall& operator=(const WindowAliveCall&) = delete;

  // Returns once `work` has ended, and throws what it threw. Without an event loop to keep
  // turning, or when called again from an event handled during a wait, the work runs right
  // here, blocking as a plain call would.
  void run(const std::function<void()>& work);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  QAbstractEventDispatcher* waiter_ = nullptr;  // the waiting thread's, woken when the job ends
  bool jobDone_ = false;
  std::exception_ptr jobError_;
  bool stopping_ = false;
  bool waiting_ = false;  // run() is waiting; touched only by the window's thread
  std::thread worker_;
};

#include "app/WindowAliveCall.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace {

// Marks work in flight for as long as it lives, and reports its end on every exit path.
class InFlight {
 public:
  InFlight(bool& flag, const std::function<void()>& ended) : flag_(flag), ended_(ended) {
    flag_ = true;
  }
  ~InFlight() {
    flag_ = false;
    if (ended_) ended_();
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  bool& flag_;
  const std::function<void()>& ended_;
};

}  // namespace

WindowAliveCall::WindowAliveCall() : worker_([this] { serve(); }) {}

WindowAliveCall::~WindowAliveCall() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

bool WindowAliveCall::run(const std::function<void()>& work) {
  // An event handled during a wait must not start a second call: the first one is still in
  // flight on the worker, and a nested one would overlap it.
  if (inFlight_) return false;
  const InFlight marked(inFlight_, workEnded_);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) {
    work();
  } else {
    runOnWorker(work, dispatcher);
  }
  return true;
}

void WindowAliveCall::runOnWorker(const std::function<void()>& work,
                                  QAbstractEventDispatcher* dispatcher) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_ = &work;
    waiter_ = dispatcher;
    jobDone_ = false;
    jobError_ = nullptr;
  }
  wake_.notify_all();

  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (jobDone_) break;
    }
    // Processes what is there, or sleeps until an event comes or the worker wakes the
    // dispatcher. An exit asked of the application does not end this wait: the work has to.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }

  std::exception_ptr error;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_ = nullptr;
    error = jobError_;
    jobError_ = nullptr;
  }
  if (error) std::rethrow_exception(error);
}

void WindowAliveCall::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || (job_ != nullptr && !jobDone_); });
    if (stopping_) return;
    const std::function<void()>* job = job_;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job)();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    jobError_ = error;
    jobDone_ = true;
    // Under the lock: the waiting thread cannot see the job done, return and go away before
    // its dispatcher has been woken.
    waiter_->wakeUp();
  }
}

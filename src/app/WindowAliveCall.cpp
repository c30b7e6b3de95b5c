#include "app/WindowAliveCall.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

WindowAliveCall::WindowAliveCall() : worker_([this] { serve(); }) {}

WindowAliveCall::~WindowAliveCall() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void WindowAliveCall::run(const std::function<void()>& work) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (waiting_ || dispatcher == nullptr) {
    work();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_ = &work;
    waiter_ = dispatcher;
    jobDone_ = false;
    jobError_ = nullptr;
  }
  wake_.notify_all();

  waiting_ = true;
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (jobDone_) break;
    }
    // Processes what is there, or sleeps until an event comes or the worker wakes the
    // dispatcher. An exit asked of the application does not end this wait: the work has to.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  waiting_ = false;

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

#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

// Posts an event to the window's thread from a thread of its own at a fixed period and
// measures how long each one waits before the window's thread handles it.
class PostedEventDelays : public QObject {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PostedEventDelays(std::chrono::milliseconds period) : period_(period) {
    poster_ = std::thread([this] { post(); });
  }
  ~PostedEventDelays() override { stop(); }

  // Stops posting and handles what is still queued.
  void stop() {
    stopping_ = true;
    if (poster_.joinable()) poster_.join();
    QCoreApplication::sendPostedEvents(this, kStamped);
  }

  int posted() const { return posted_; }
  int handled() const { return handled_; }
  std::chrono::milliseconds longest() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kStamped) return QObject::event(event);
    const auto delay = Clock::now() - static_cast<Stamped*>(event)->posted;
    if (delay > longest_) longest_ = delay;
    ++handled_;
    return true;
  }

 private:
  static inline const QEvent::Type kStamped =
      static_cast<QEvent::Type>(QEvent::registerEventType());

  struct Stamped : QEvent {
    Stamped() : QEvent(kStamped), posted(Clock::now()) {}
    Clock::time_point posted;
  };

  void post() {
    auto next = Clock::now();
    while (!stopping_) {
      QCoreApplication::postEvent(this, new Stamped);
      ++posted_;
      next += period_;
      std::this_thread::sleep_until(next);
    }
  }

  std::chrono::milliseconds period_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> posted_{0};
  int handled_ = 0;
  Clock::duration longest_{0};
  std::thread poster_;
};

#include "ShopOutbox.h"

ShopOutbox::ShopOutbox(const ShopHistory& shop, std::string journalPath)
    : shop_(shop), journalPath_(std::move(journalPath)), thread_([this] { serve(); }) {}

ShopOutbox::~ShopOutbox() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait_until(lock, Clock::now() + std::chrono::milliseconds(kShopCloseWaitMs),
                   [this] { return !busy_ && !workDue(Clock::now()); });
  stopping_ = true;
  stop_ = true;
  lock.unlock();
  wake_.notify_all();
  thread_.join();
}

void ShopOutbox::post(const std::string& except) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    sendWanted_ = true;
    except_ = except;
  }
  wake_.notify_all();
}

void ShopOutbox::holdBack(const std::string& id) {
  const std::lock_guard<std::mutex> lock(mutex_);
  except_ = id;
}

std::vector<ShopRecord> ShopOutbox::lookUp(const std::string& except,
                                           std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  except_ = except;
  if (!available(Clock::now()) || lookUpsAsked_ > lookUpsDone_) return elsewhere_;
  const std::uint64_t asked = ++lookUpsAsked_;
  wake_.notify_all();
  done_.wait_until(lock, Clock::now() + wait, [&] { return lookUpsDone_ >= asked; });
  return elsewhere_;
}

bool ShopOutbox::available(Clock::time_point now) const {
  return !failedAt_ || now - *failedAt_ >= kShopRetryAfter;
}

bool ShopOutbox::workDue(Clock::time_point now) const {
  return (sendWanted_ || lookUpsAsked_ > lookUpsDone_) && available(now);
}

void ShopOutbox::waitForWork(std::unique_lock<std::mutex>& lock) {
  while (!stopping_ && !workDue(Clock::now())) {
    // Work held back by a failure is taken up when the server may be tried again.
    if (failedAt_ && (sendWanted_ || lookUpsAsked_ > lookUpsDone_)) {
      wake_.wait_until(lock, *failedAt_ + kShopRetryAfter);
    } else {
      wake_.wait(lock);
    }
  }
}

void ShopOutbox::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    waitForWork(lock);
    if (stopping_) return;
    const bool lookUp = lookUpsAsked_ > lookUpsDone_;
    const std::uint64_t asked = lookUpsAsked_;
    sendWanted_ = false;
    busy_ = true;
    lock.unlock();

    std::vector<ShopRecord> found;
    std::string problem;
    const bool sent = pass(lookUp, found, problem);
    if (!sent) remote_.reset();  // a connection that failed is made anew

    lock.lock();
    busy_ = false;
    if (lookUp) {
      lookUpsDone_ = asked;
      elsewhere_ = std::move(found);  // nothing stale is offered after a failure
    }
    const bool wasFailing = failedAt_.has_value();
    if (sent) {
      failedAt_.reset();
    } else {
      failedAt_ = Clock::now();
      sendWanted_ = true;  // what waited still waits
    }
    lock.unlock();
    done_.notify_all();
    if (!sent && !wasFailing) shop_.tellFailed(problem);
    if (sent && wasFailing) shop_.tellAnswered();
    lock.lock();
  }
}

bool ShopOutbox::pass(bool lookUp, std::vector<ShopRecord>& found, std::string& problem) {
  if (!local_) local_ = SqliteDatabase::Open(journalPath_, problem);
  if (!local_) return false;
  if (!remote_) remote_ = OpenShop(shop_.address(), &stop_, problem);
  if (!remote_) return false;
  Revisions waiting;
  return (!lookUp || RefreshOpen(*local_, *remote_, problem)) && listWaiting(waiting, problem) &&
         SendWaiting(*local_, *remote_, waiting, problem) &&
         (!lookUp || ReadOpenElsewhere(*local_, *remote_, found, problem));
}

// Under the lock: a record held back just before it was written is never listed.
bool ShopOutbox::listWaiting(Revisions& waiting, std::string& problem) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return ListWaiting(*local_, except_, waiting, problem);
}

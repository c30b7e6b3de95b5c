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

void ShopOutbox::setRunning(const std::string& id) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (running_ == id) return;
    running_ = id;
    sendWanted_ = true;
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
    const std::uint64_t lookUp = lookUpsAsked_ > lookUpsDone_ ? lookUpsAsked_ : 0;
    sendWanted_ = false;
    busy_ = true;
    lock.unlock();

    std::string problem;
    const bool sent = pass(lookUp, problem);
    if (!sent) {
      remote_.reset();  // a connection that failed is made anew, and holds nothing
      held_.clear();
    }

    lock.lock();
    busy_ = false;
    const bool wasFailing = failedAt_.has_value();
    if (sent) {
      failedAt_.reset();
    } else {
      failedAt_ = Clock::now();
      sendWanted_ = true;  // what waited still waits
      elsewhere_.clear();  // nor is anything the server said before offered while it fails
    }
    lock.unlock();
    if (lookUp != 0) published(lookUp, {});  // a look-up the failure cut short ends empty
    done_.notify_all();
    if (!sent && !wasFailing) shop_.tellFailed(problem);
    if (sent && wasFailing) shop_.tellAnswered();
    lock.lock();
  }
}

// Identification's look-up is answered before what waits is sent, which may take longer.
bool ShopOutbox::pass(std::uint64_t lookUp, std::string& problem) {
  if (!local_) local_ = SqliteDatabase::Open(journalPath_, problem);
  if (!local_) return false;
  if (!remote_) {
    remote_ = OpenShop(shop_.address(), &stop_, problem);
    if (!remote_) return false;
    if (!toldEncryption_) shop_.tellWhetherEncrypted(*remote_);
    toldEncryption_ = true;
  }
  const RecordRemark leftOut = [this](const std::string& line) {
    shop_.tellRemark(ShopRemarkKind::RecordLeftOut, line);
  };
  if (lookUp != 0) {
    std::vector<ShopRecord> found;
    if (!RefreshOpen(*local_, *remote_, leftOut, problem) ||
        !ReadOpenElsewhere(*local_, *remote_, found, leftOut, problem))
      return false;
    published(lookUp, std::move(found));
  }
  Revisions waiting;
  return holdRunning(problem) && listWaiting(waiting, problem) &&
         SendWaiting(*local_, *remote_, waiting, leftOut, problem);
}

// The connection holds the record whose update runs here, and no other.
bool ShopOutbox::holdRunning(std::string& problem) {
  std::string running;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    running = running_;
  }
  if (running == held_) return true;
  if (!held_.empty() && !ReleaseRunning(*remote_, held_, problem)) return false;
  held_.clear();
  if (!running.empty() && !HoldRunning(*remote_, running, problem)) return false;
  held_ = running;
  return true;
}

// Ends look-up `asked` with `found`, unless it ended before; nothing stale is kept.
void ShopOutbox::published(std::uint64_t asked, std::vector<ShopRecord> found) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (lookUpsDone_ >= asked) return;
    lookUpsDone_ = asked;
    elsewhere_ = std::move(found);
  }
  done_.notify_all();
}

// Under the lock: a record held back just before it was written is never listed.
bool ShopOutbox::listWaiting(Revisions& waiting, std::string& problem) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return ListWaiting(*local_, except_, waiting, problem);
}

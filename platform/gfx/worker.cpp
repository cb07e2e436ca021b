#include "platform/gfx/worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zarvo::platform::gfx {
namespace {

thread_local bool t_helper = false;

class Helper {
 public:
  Helper() : thread_([this] { loop(); }) {}
  ~Helper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void start(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !job_; });
    job_ = std::move(job);
    lock.unlock();
    wake_.notify_one();
  }
  bool tryStart(std::function<void()>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job_) return false;
    job_ = std::move(job);
    lock.unlock();
    wake_.notify_one();
    return true;
  }
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool busy = static_cast<bool>(job_);
    done_.wait(lock, [this] { return !job_; });
    return busy;
  }

 private:
  void loop() {
    t_helper = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || job_; });
      if (quit_) return;
      lock.unlock();
      job_();
      lock.lock();
      job_ = nullptr;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void()> job_;  // empty: idle
  bool quit_ = false;
  std::thread thread_;  // last: starts after the members it uses exist
};

// One per process, shared by every device (draws are issued from one thread). It is never
// destroyed: a device released while the program's statics are torn down at exit still waits
// for it, and the thread ends with the process.
Helper& TheHelper() {
  static Helper& helper = *new Helper;
  return helper;
}

}  // namespace

bool HaveSecondCore() { return std::thread::hardware_concurrency() >= 2; }

void StartOnHelper(std::function<void()> job) {
  if (!HaveSecondCore()) {
    job();
    return;
  }
  TheHelper().start(std::move(job));
}

bool TryStartOnHelper(std::function<void()> job) { return HaveSecondCore() && TheHelper().tryStart(job); }

bool WaitForHelper() { return HaveSecondCore() && TheHelper().wait(); }

void RunOnTwoCores(const std::function<void()>& first, const std::function<void()>& second) {
  StartOnHelper(second);
  first();
  WaitForHelper();
}

bool OnHelperThread() { return t_helper; }

}  // namespace zarvo::platform::gfx

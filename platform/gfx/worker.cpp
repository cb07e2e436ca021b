#include "platform/gfx/worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zarvo::platform::gfx {
namespace {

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
  void start(const std::function<void()>* job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
    }
    wake_.notify_one();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return job_ == nullptr; });
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || job_ != nullptr; });
      if (quit_) return;
      lock.unlock();
      (*job_)();
      lock.lock();
      job_ = nullptr;
      done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void()>* job_ = nullptr;
  bool quit_ = false;
  std::thread thread_;  // last: starts after the members it uses exist
};

}  // namespace

bool HaveSecondCore() { return std::thread::hardware_concurrency() >= 2; }

void RunOnTwoCores(const std::function<void()>& first, const std::function<void()>& second) {
  if (!HaveSecondCore()) {
    first();
    second();
    return;
  }
  static Helper helper;  // one per process, shared by every device (draws run on one thread)
  helper.start(&second);
  first();
  helper.wait();
}

}  // namespace zarvo::platform::gfx

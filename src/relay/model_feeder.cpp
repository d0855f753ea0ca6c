#include "relay/model_feeder.h"

#include <pthread.h>
#include <signal.h>

namespace travlex {
namespace {

// A bound on what waits for the model: a pop-up never waits long for it.
constexpr std::size_t kMaxQueued = 256 * 1024;
// Output this small (an echoed key, a prompt) is learned at once: waking
// the other thread would cost more than the learning.
constexpr std::size_t kLearnAtOnce = 512;

}  // namespace

ModelFeeder::ModelFeeder(int rows, int columns) : model_(rows, columns) {
  // Signals stay with the relay's own thread.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  worker_ = std::thread([this] { work(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ModelFeeder::~ModelFeeder() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ModelFeeder::feed(std::string_view bytes) {
  if (bytes.empty()) return;
  std::unique_lock<std::mutex> hold(lock_);
  if (bytes.size() <= kLearnAtOnce && queued_.empty() && !busy_) {
    // The worker touches the model only for what is queued.
    model_.feed(bytes);
    return;
  }
  changed_.wait(hold, [this] { return queued_.size() < kMaxQueued; });
  queued_.append(bytes);
  hold.unlock();
  changed_.notify_all();
}

const ScreenModel& ModelFeeder::settled() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return queued_.empty() && !busy_; });
  return model_;
}

void ModelFeeder::resize(int rows, int columns) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return queued_.empty() && !busy_; });
  model_.resize(rows, columns);
}

void ModelFeeder::work() {
  std::string batch;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    batch.swap(queued_);
    busy_ = true;
    hold.unlock();
    changed_.notify_all();  // room in the queue again
    model_.feed(batch);
    batch.clear();
    hold.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace travlex

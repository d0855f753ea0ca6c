// Keeps a screen model current on a thread of its own, so that the relay
// passes a program's output on at the speed of the pipe while the model
// learns it alongside. Whoever reads the model asks for it settled: every
// byte fed so far has been learned by then.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "relay/screen_model.h"

namespace travlex {

class ModelFeeder {
 public:
  ModelFeeder(int rows, int columns);
  ~ModelFeeder();
  ModelFeeder(const ModelFeeder&) = delete;
  ModelFeeder& operator=(const ModelFeeder&) = delete;

  // Queues bytes for the model; waits only while the queue is full.
  void feed(std::string_view bytes);
  // The model once it has learned everything fed.
  const ScreenModel& settled();
  void resize(int rows, int columns);

 private:
  void work();

  ScreenModel model_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string queued_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace travlex

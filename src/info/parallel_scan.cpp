#include "info/parallel_scan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "info/read_image.h"

namespace marvoc::info {
namespace {

struct Job {
  std::size_t sequence;
  std::string path;
};

// What the calling thread and the workers share, under one mutex.
class ScanState {
 public:
  explicit ScanState(std::size_t window) : slots_(window) {}

  void Post(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    work_ready_.notify_one();
  }

  // Stores a report that needs no worker (a directory that could not be read).
  void Complete(std::size_t sequence, ImageReport report) {
    {
      std::lock_guard lock(mutex_);
      slots_[sequence % slots_.size()] = std::move(report);
    }
    report_ready_.notify_all();
  }

  // A worker's next job, or nothing when the scan ends.
  std::optional<Job> TakeJob() {
    std::unique_lock lock(mutex_);
    work_ready_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
    if (jobs_.empty()) return std::nullopt;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    return job;
  }

  void Finish(std::size_t sequence, ImageReport report) {
    {
      std::lock_guard lock(mutex_);
      slots_[sequence % slots_.size()] = std::move(report);
      --busy_;
    }
    report_ready_.notify_all();
  }

  // True when every worker is busy with or about to take a job: one more would help.
  bool WorkersSaturated(std::size_t workers) {
    std::lock_guard lock(mutex_);
    return busy_ + jobs_.size() >= workers;
  }

  // Waits up to `timeout` for the report of `sequence`; takes it when it is there.
  std::optional<ImageReport> Await(std::size_t sequence, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<ImageReport>& slot = slots_[sequence % slots_.size()];
    report_ready_.wait_for(lock, timeout, [&slot] { return slot.has_value(); });
    if (!slot) return std::nullopt;
    std::optional<ImageReport> report = std::move(slot);
    slot.reset();
    return report;
  }

  void Close() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      jobs_.clear();
    }
    work_ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable report_ready_;
  std::deque<Job> jobs_;
  std::vector<std::optional<ImageReport>> slots_;
  std::size_t busy_ = 0;
  bool closing_ = false;
};

void Work(ScanState& state, std::size_t buffer_size) {
  std::vector<std::uint8_t> buffer(buffer_size);
  while (std::optional<Job> job = state.TakeJob()) {
    state.Finish(job->sequence, ReadImage(job->path, buffer));
  }
}

}  // namespace

bool RunParallelScan(PathWalk& walk, const ScanSettings& settings,
                     const std::function<bool(ImageReport&)>& deliver) {
  const std::size_t window = settings.window < 1 ? 1 : settings.window;
  const std::size_t look_ahead = std::max(settings.look_ahead, window);
  const unsigned max_workers = settings.threads < 1 ? 1 : settings.threads;
  ScanState state(window);
  std::vector<std::thread> workers;
  std::deque<WalkItem> ahead;         // walked, not yet handed to a worker
  std::deque<std::string> in_flight;  // handed over and not yet delivered, oldest first
  std::size_t posted = 0;
  std::size_t delivered = 0;
  bool walk_ended = false;
  bool stopped = false;
  bool progress_due = false;

  const auto post = [&](WalkItem item) {
    in_flight.push_back(item.path);
    if (!item.error.empty()) {
      ImageReport failed;
      failed.path = std::move(item.path);
      failed.error = std::move(item.error);
      state.Complete(posted, std::move(failed));
    } else {
      if (workers.size() < max_workers && state.WorkersSaturated(workers.size())) {
        workers.emplace_back(Work, std::ref(state), settings.buffer_size);
      }
      state.Post(Job{posted, std::move(item.path)});
    }
    ++posted;
  };
  const auto show_progress = [&] {
    if (settings.progress && !in_flight.empty()) {
      settings.progress(ScanProgress{delivered, posted + ahead.size(), in_flight.front()});
    }
  };

  while (!stopped) {
    // The walk runs ahead of the workers (a few entries a turn, so that they start at once),
    // which makes "found" the collection's size for all but the largest ones.
    for (int step = 0; step < 64 && !walk_ended && ahead.size() < look_ahead; ++step) {
      std::optional<WalkItem> item = walk.Next();
      if (item) {
        ahead.push_back(std::move(*item));
      } else {
        walk_ended = true;
      }
    }
    while (!ahead.empty() && posted - delivered < window) {
      post(std::move(ahead.front()));
      ahead.pop_front();
    }
    if (progress_due) {
      show_progress();
      progress_due = false;
    }
    if (delivered == posted) {
      if (walk_ended && ahead.empty()) break;
      continue;
    }
    const bool walk_waits = walk_ended || ahead.size() >= look_ahead;
    std::optional<ImageReport> report =
        state.Await(delivered, std::chrono::milliseconds(walk_waits ? 100 : 0));
    if (!report) {
      if (walk_waits) show_progress();
      continue;
    }
    stopped = !deliver(*report);
    in_flight.pop_front();
    ++delivered;
    progress_due = true;  // shown once the next files are handed over
  }
  state.Close();
  for (std::thread& worker : workers) worker.join();
  return !stopped;
}

}  // namespace marvoc::info

#include "info/parallel_scan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "info/read_image.h"

namespace marvoc::info {
namespace {

struct Job {
  std::size_t sequence;
  std::string path;
  FileType type;
};

// What the calling thread and the workers share, under one mutex.
class ScanState {
 public:
  ScanState(std::size_t window, ExtraDigests extra) : extra_(extra), slots_(window) {}

  // The digests every read takes beyond the default ones.
  ExtraDigests extra() const { return extra_; }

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
  const ExtraDigests extra_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable report_ready_;
  std::deque<Job> jobs_;
  std::vector<std::optional<ImageReport>> slots_;
  std::size_t busy_ = 0;
  bool closing_ = false;
};

// A read buffer of `size` bytes, or nothing when the memory cannot be had.
std::unique_ptr<std::uint8_t[]> TryBuffer(std::size_t size) {
  try {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ImageReport OutOfMemory(std::string path) {
  ImageReport report;
  report.path = std::move(path);
  report.error = "not enough memory to read it";
  return report;
}

// One file's report; memory that runs out on the way is that file's error, never the scan's.
ImageReport ReadGuarded(std::string path, std::span<std::uint8_t> buffer,
                        const ReadOptions& options) {
  try {
    return ReadImage(path, buffer, options);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(std::move(path));
  }
}

void Work(ScanState& state, std::unique_ptr<std::uint8_t[]> buffer, std::size_t buffer_size) {
  const std::span<std::uint8_t> span(buffer.get(), buffer_size);
  while (std::optional<Job> job = state.TakeJob()) {
    state.Finish(job->sequence,
                 ReadGuarded(std::move(job->path), span, ReadOptions{state.extra(), job->type}));
  }
}

// Starts one more worker with a buffer of its own; false when the system refuses the thread or
// the buffer (a process or address-space limit), and the scan goes on with the workers it has.
bool StartWorker(std::vector<std::thread>& workers, ScanState& state, std::size_t buffer_size) {
  std::unique_ptr<std::uint8_t[]> buffer = TryBuffer(buffer_size);
  if (!buffer) return false;
  try {
    workers.emplace_back(Work, std::ref(state), std::move(buffer), buffer_size);
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool RunParallelScan(PathWalk& walk, const ScanSettings& settings,
                     const std::function<bool(ImageReport&)>& deliver) {
  const std::size_t window = settings.window < 1 ? 1 : settings.window;
  const std::size_t look_ahead = std::max(settings.look_ahead, window);
  const unsigned max_workers = settings.threads < 1 ? 1 : settings.threads;
  ScanState state(window, settings.extra);
  std::vector<std::thread> workers;
  std::deque<WalkItem> ahead;                  // walked, not yet handed to a worker
  std::deque<std::string> in_flight;           // handed over and not yet delivered, oldest first
  bool refused = false;                        // no further worker can be started
  std::unique_ptr<std::uint8_t[]> own_buffer;  // for reading on this thread when there is none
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
      if (!refused && workers.size() < max_workers && state.WorkersSaturated(workers.size())) {
        refused = !StartWorker(workers, state, settings.buffer_size);
      }
      if (!workers.empty()) {
        state.Post(Job{posted, std::move(item.path), item.type});
      } else {
        // Not even one worker: this thread reads the file itself.
        if (!own_buffer) own_buffer = TryBuffer(settings.buffer_size);
        state.Complete(posted, own_buffer ? ReadGuarded(std::move(item.path),
                                                        {own_buffer.get(), settings.buffer_size},
                                                        ReadOptions{settings.extra, item.type})
                                          : OutOfMemory(std::move(item.path)));
      }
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

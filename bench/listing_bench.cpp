// Times the listing of a directory of cartridge images named like a real collection, in
// directories of 500 and 5,000 files: the search alone (FindFirst and FindNext over "*.NES")
// and the whole listing the program prints (ListFiles into redirected output, heading, entries
// and free space). Each directory is read afresh by every run, as the program reads it once.
// Prints the figures and how the times grow against n log n; then byte-by-byte reads of a 4 MB
// image.
//
// usage: listing_bench [work directory]   (a temporary directory by default)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console_io.h"
#include "files/directory_listing.h"
#include "linux_fs/host_file_system.h"
#include "ports/display.h"
#include "ports/screen_model.h"
#include "ports/string_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kTitles[] = {"Super Mario Bros.", "Legend of Zelda, The", "Mega Man",
                               "Castlevania", "Final Fantasy", "Dragon Quest", "Metroid",
                               "Kid Icarus", "Contra", "Ninja Gaiden"};
const char* const kTags[] = {"(USA)", "(Europe)", "(Japan)", "(World)", "(USA) (Rev A)",
                             "(Hack) [!]", "(Japan) [T+Eng]", "(Proto)"};

// Names sharing long prefixes, the case that must not make alias assignment quadratic.
std::string RomName(int i) {
  const int titles = sizeof kTitles / sizeof kTitles[0];
  const int tags = sizeof kTags / sizeof kTags[0];
  std::string name = kTitles[i % titles];
  name += " ";
  name += std::to_string(i / (titles * tags) + 1);
  name += " ";
  name += kTags[(i / titles) % tags];
  name += (i % 7 == 0) ? ".NES" : ".nes";
  return name;
}

void Fill(const std::string& directory, int count) {
  std::filesystem::create_directories(directory);
  for (int i = 0; i < count; ++i) {
    int fd = open((directory + "/" + RomName(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) close(fd);
  }
}

// The best of several runs of `run`, in seconds.
double BestOf(const std::function<void()>& run) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

std::size_t SearchAll(marvoc::HostFileSystem& fs, const std::string& pattern) {
  marvoc::FindCursor cursor;
  marvoc::DirectoryEntry entry;
  std::size_t found = 0;
  for (auto outcome = fs.FindFirst(pattern, marvoc::attribute::kDirectory, cursor, entry);
       outcome == marvoc::FsOutcome::kOk; outcome = fs.FindNext(cursor, entry)) {
    ++found;
  }
  return found;
}

// The listing as the program prints it, into redirected output; returns the bytes printed.
std::size_t ListAll(marvoc::HostFileSystem& fs) {
  marvoc::ScreenModel screen;
  marvoc::NullDisplay display;
  marvoc::StringSink sink;
  marvoc::ConsoleIo console(marvoc::ConsoleSetup{&screen, &display, nullptr, &sink, false});
  marvoc::ListFiles(fs, console, "*.nes");
  return sink.bytes().size();
}

double TimeByteReads(marvoc::HostFileSystem& fs, const std::string& full_name,
                     std::size_t size) {
  marvoc::FileHandle handle;
  if (fs.Open(full_name, marvoc::OpenAccess::kReadOnly, handle) != marvoc::FsOutcome::kOk) {
    return -1;
  }
  auto start = Clock::now();
  std::uint8_t byte;
  std::size_t got = 0;
  unsigned long sum = 0;
  for (std::size_t offset = 0; offset < size; ++offset) {
    fs.ReadAt(handle, offset, std::span(&byte, 1), got);
    sum += byte;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fs.Close(handle);
  if (sum == 0) std::printf("(all zero)\n");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string work = argc > 1 ? argv[1] : "";
  bool own_work = work.empty();
  if (own_work) {
    std::string pattern = (std::filesystem::temp_directory_path() / "marvoc-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    work = pattern;
  }

  const int sizes[] = {500, 5000};
  double search_seconds[2] = {0, 0};
  double listing_seconds[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    std::string directory = work + "/roms" + std::to_string(sizes[k]);
    Fill(directory, sizes[k]);
    marvoc::HostFileSystem fs(
        [&](const std::string& name) -> std::optional<std::string> {
          if (name == "MARVOC_DRIVE_C") return directory;
          return std::nullopt;
        },
        work);
    std::size_t found = 0;
    std::size_t printed = 0;
    search_seconds[k] = BestOf([&] { found = SearchAll(fs, "C:\\*.NES"); });
    listing_seconds[k] = BestOf([&] { printed = ListAll(fs); });
    const double n_log_n = sizes[k] * std::log2(static_cast<double>(sizes[k]));
    std::printf("%5d files: search %5zu entries in %7.2f ms (%5.1f ns per n log2 n); "
                "listing %6zu bytes in %7.2f ms (%5.1f ns per n log2 n)\n",
                sizes[k], found, search_seconds[k] * 1e3, search_seconds[k] / n_log_n * 1e9,
                printed, listing_seconds[k] * 1e3, listing_seconds[k] / n_log_n * 1e9);
  }
  const double nlogn_growth = (5000 * std::log2(5000.0)) / (500 * std::log2(500.0));
  for (auto [what, seconds] : {std::pair{"search", search_seconds},
                               std::pair{"listing", listing_seconds}}) {
    const double growth = seconds[1] / seconds[0];
    std::printf("growth 500 -> 5000, %s: time x%.1f against n log n x%.1f (ratio %.2f: at most "
                "about 1 is no faster than n log n)\n",
                what, growth, nlogn_growth, growth / nlogn_growth);
  }

  // One byte per call over a 4 MB image, as the opcode dump reads it.
  const std::size_t image_size = 4 * 1024 * 1024;
  std::string image_dir = work + "/image";
  std::filesystem::create_directories(image_dir);
  {
    std::vector<char> bytes(image_size);
    for (std::size_t i = 0; i < image_size; ++i) bytes[i] = static_cast<char>((i * 7) % 3 ? i : 0);
    int fd = open((image_dir + "/BIG.NES").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
      close(fd);
    }
  }
  marvoc::HostFileSystem image_fs(
      [&](const std::string& name) -> std::optional<std::string> {
        if (name == "MARVOC_DRIVE_C") return image_dir;
        return std::nullopt;
      },
      work);
  double read_seconds = TimeByteReads(image_fs, "C:\\BIG.NES", image_size);
  std::printf("byte reads: %zu one-byte reads (a third of them zero bytes) in %.1f ms (%.1f ns "
              "per read)\n",
              image_size, read_seconds * 1e3, read_seconds / image_size * 1e9);

  // For comparison: a system call per byte.
  int fd = open((image_dir + "/BIG.NES").c_str(), O_RDONLY);
  auto start = Clock::now();
  unsigned long sum = 0;
  for (std::size_t offset = 0; offset < image_size; ++offset) {
    std::uint8_t byte = 0;
    if (pread(fd, &byte, 1, static_cast<off_t>(offset)) == 1) sum += byte;
  }
  double pread_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(fd);
  std::printf("baseline: the same reads with one pread each in %.1f ms (%.1f ns per read%s)\n",
              pread_seconds * 1e3, pread_seconds / image_size * 1e9, sum ? "" : ", all zero");

  if (own_work) std::filesystem::remove_all(work);
  return 0;
}

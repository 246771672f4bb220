// Times the search of a directory of cartridge images named like a real collection: FindFirst
// and FindNext over "*.NES" in directories of 500 and 5,000 files, and byte-by-byte reads of a
// 4 MB image. Prints the figures and how the listing time grows against n log n.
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
#include <string>
#include <vector>

#include "platform/host_file_system.h"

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

// Best of several full searches, in seconds, and the number of entries found.
double TimeListing(marvoc::HostFileSystem& fs, const std::string& pattern, std::size_t& found) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    marvoc::FindCursor cursor;
    marvoc::DirectoryEntry entry;
    found = 0;
    for (auto outcome = fs.FindFirst(pattern, marvoc::attribute::kDirectory, cursor, entry);
         outcome == marvoc::FsOutcome::kOk; outcome = fs.FindNext(cursor, entry)) {
      ++found;
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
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
  double per_nlogn[2] = {0, 0};
  double seconds[2] = {0, 0};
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
    seconds[k] = TimeListing(fs, "C:\\*.NES", found);
    double n = sizes[k];
    per_nlogn[k] = seconds[k] / (n * std::log2(n));
    std::printf("listing %5d files: %5zu entries in %8.2f ms (%.1f ns per n log2 n)\n", sizes[k],
                found, seconds[k] * 1e3, per_nlogn[k] * 1e9);
  }
  double nlogn_ratio = (5000 * std::log2(5000.0)) / (500 * std::log2(500.0));
  std::printf("growth 500 -> 5000: time x%.1f, n log n x%.1f (ratio %.2f; at most ~1 means no "
              "faster than n log n)\n",
              seconds[1] / seconds[0], nlogn_ratio, per_nlogn[1] / per_nlogn[0]);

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

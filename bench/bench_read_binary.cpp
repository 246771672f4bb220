// Figures for the binary-read path: a program-ROM walk reads one byte per call, about four
// million times for a large image. The first figure uses a file system that answers from
// memory (the channel layer's own cost per call), the second the host file system on a
// temporary file.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "files/file_channels.h"
#include "ports/visible_acts.h"
#include "linux_fs/host_file_system.h"

namespace marvoc {
namespace {

class OneFileSystem final : public FileSystem {
 public:
  explicit OneFileSystem(std::size_t size) : contents_(size, 0xEA) {}
  FsOutcome SetCurrentDirectory(std::string_view) override { return FsOutcome::kOk; }
  char CurrentDrive() override { return 'C'; }
  FsOutcome GetCurrentDirectory(int, std::string& directory) override {
    directory.clear();
    return FsOutcome::kOk;
  }
  FsOutcome FindFirst(std::string_view, std::uint8_t, FindCursor&, DirectoryEntry&) override {
    return FsOutcome::kNoMoreEntries;
  }
  FsOutcome FindNext(FindCursor&, DirectoryEntry&) override { return FsOutcome::kNoMoreEntries; }
  FsOutcome GetFreeSpace(int, FreeSpace&) override { return FsOutcome::kOk; }
  FsOutcome Open(std::string_view, OpenAccess, FileHandle& handle) override {
    handle = 5;
    return FsOutcome::kOk;
  }
  FsOutcome Create(std::string_view, FileIdentity&) override { return FsOutcome::kOk; }
  FsOutcome Identify(FileHandle, FileIdentity& identity) override {
    identity = FileIdentity{};
    return FsOutcome::kOk;
  }
  FsOutcome ReadAt(FileHandle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                   std::size_t& got) override {
    got = offset >= contents_.size() ? 0 : std::min(buffer.size(), contents_.size() - offset);
    std::memcpy(buffer.data(), contents_.data() + offset, got);
    return FsOutcome::kOk;
  }
  FsOutcome Close(FileHandle) override { return FsOutcome::kOk; }
  FsOutcome Delete(std::string_view) override { return FsOutcome::kOk; }
  FsOutcome DeleteCreated(std::string_view, const FileIdentity&) override {
    return FsOutcome::kOk;
  }

 private:
  std::vector<std::uint8_t> contents_;
};

}  // namespace
}  // namespace marvoc

namespace {

// One-byte ReadBinary calls as the program-ROM walk makes them; with `cut_to` set, the file is
// cut down to that many bytes right after the channel is opened (another program truncating the
// image), so that the walk reads past the end every time. Returns the seconds taken.
double Walk(marvoc::FileSystem& file_system, std::size_t bytes, const char* label,
            const char* cut_to = nullptr, off_t cut_size = 0) {
  using namespace marvoc;
  FileChannels channels(file_system);
  channels.OpenChannel("GAME.NES", 1, ChannelMode::kBinary);
  std::uint8_t header[16];
  channels.ReadBinary(1, std::span<std::uint8_t>(header));
  if (cut_to != nullptr && truncate(cut_to, cut_size) != 0) std::perror("truncate");
  // The program prints its report before the walk: the cut is seen from the walk's first read.
  NoteVisibleAct();
  std::uint8_t byte = 0;
  unsigned sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < bytes; ++i) {
    channels.ReadBinary(1, byte);
    sum += byte;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%s: %zu 1-byte ReadBinary calls in %.3f s (%.1f ns per call, checksum %u)\n",
              label, bytes, elapsed.count(), elapsed.count() * 1e9 / bytes, sum);
  return elapsed.count();
}

}  // namespace

int main() {
  constexpr std::size_t kBytes = 255 * 16384;
  marvoc::OneFileSystem memory(kBytes + 16);
  Walk(memory, kBytes, "memory file system");

  char directory[] = "/tmp/marvoc_bench_XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  const std::string path = std::string(directory) + "/GAME.NES";
  auto write_image = [&] {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string contents(kBytes + 16, '\xEA');
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  };
  {
    marvoc::HostFileSystem host(
        [&directory](const std::string& name) -> std::optional<std::string> {
          if (name == "MARVOC_DRIVE_C") return std::string(directory);
          return std::nullopt;
        },
        directory);
    write_image();
    const double whole = Walk(host, kBytes, "host file system, whole image");
    write_image();
    const double cut = Walk(host, kBytes, "host file system, image cut to its header after open",
                            path.c_str(), 16);
    std::printf("cut image / whole image: %.2f (goal <= 2: %s)\n", cut / whole,
                cut <= 2 * whole ? "met" : "MISSED");
  }
  unlink(path.c_str());
  rmdir(directory);
  return 0;
}

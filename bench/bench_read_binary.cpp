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
  FsOutcome Create(std::string_view) override { return FsOutcome::kOk; }
  FsOutcome ReadAt(FileHandle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                   std::size_t& got) override {
    got = offset >= contents_.size() ? 0 : std::min(buffer.size(), contents_.size() - offset);
    std::memcpy(buffer.data(), contents_.data() + offset, got);
    return FsOutcome::kOk;
  }
  FsOutcome Close(FileHandle) override { return FsOutcome::kOk; }
  FsOutcome Delete(std::string_view) override { return FsOutcome::kOk; }

 private:
  std::vector<std::uint8_t> contents_;
};

}  // namespace
}  // namespace marvoc

namespace {

void Walk(marvoc::FileSystem& file_system, std::size_t bytes, const char* label) {
  using namespace marvoc;
  FileChannels channels(file_system);
  channels.OpenChannel("GAME.NES", 1, ChannelMode::kBinary);
  std::string byte(1, ' ');
  unsigned sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < bytes; ++i) {
    channels.ReadBinary(1, byte);
    sum += static_cast<unsigned char>(byte[0]);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%s: %zu 1-byte ReadBinary calls in %.3f s (%.1f ns per call, checksum %u)\n",
              label, bytes, elapsed.count(), elapsed.count() * 1e9 / bytes, sum);
}

}  // namespace

int main() {
  constexpr std::size_t kBytes = 4 * 1024 * 1024;
  marvoc::OneFileSystem memory(kBytes + 16);
  Walk(memory, kBytes, "memory file system");

  char directory[] = "/tmp/marvoc_bench_XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  const std::string path = std::string(directory) + "/GAME.NES";
  {
    std::ofstream file(path, std::ios::binary);
    const std::string contents(kBytes + 16, '\xEA');
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  {
    marvoc::HostFileSystem host(
        [&directory](const std::string& name) -> std::optional<std::string> {
          if (name == "MARVOC_DRIVE_C") return std::string(directory);
          return std::nullopt;
        },
        directory);
    Walk(host, kBytes, "host file system");
  }
  unlink(path.c_str());
  rmdir(directory);
  return 0;
}

// Figures for the binary-read path: a program-ROM walk reads one byte per call, about four
// million times for a large image. The file system here answers from memory, so the figure is
// the channel layer's own cost per call.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_channels.h"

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

int main() {
  using namespace marvoc;
  constexpr std::size_t kBytes = 4 * 1024 * 1024;
  OneFileSystem file_system(kBytes + 16);
  FileChannels channels(file_system);
  channels.OpenChannel("GAME.NES", 1, ChannelMode::kBinary);
  std::string byte(1, ' ');
  unsigned sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kBytes; ++i) {
    channels.ReadBinary(1, byte);
    sum += static_cast<unsigned char>(byte[0]);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("1-byte ReadBinary calls: %zu in %.3f s (%.1f ns per call, checksum %u)\n", kBytes,
              elapsed.count(), elapsed.count() * 1e9 / kBytes, sum);
  return 0;
}

// Binary channels over the host file system against the file as it was at the program's last
// visible act.
//
// The input is a file's first contents and then a list of steps: one-byte reads (the walk's),
// reads of 0 to 40,000 bytes, on either of two channels open on the same file, a close and
// reopen of one of them, and visible acts. Just before each act another program changes the file
// (truncation, bytes or zero bytes written, which may grow it), as it could while a write of the
// program blocks; at the act the file is read in full with pread. Properties: every byte a
// channel gives is that copy's byte at the channel's position, or zero past its end, and the
// position moves by exactly the bytes the copy held there.

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "files/file_channels.h"
#include "fuzz_support.h"
#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"
#include "ports/visible_acts.h"

namespace marvoc::fuzz {
namespace {

constexpr int kSpan = 3 * 16384 + 64;  // offsets stay within about three read-ahead buffers

void WriteAt(int fd, std::string_view bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "the scratch file cannot be written");
    done += static_cast<std::size_t>(n);
  }
}

// The whole file as pread gives it now.
std::string ReadWhole(int fd) {
  std::string contents;
  char chunk[8192];
  for (;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, static_cast<off_t>(contents.size()));
    FUZZ_CHECK(n >= 0, "pread failed");
    if (n == 0) return contents;
    contents.append(chunk, static_cast<std::size_t>(n));
  }
}

// One outside change to the file, chosen by the input.
void ChangeFile(InputReader& input, int fd) {
  const int offset = input.Range(0, kSpan);
  switch (input.Range(0, 2)) {
    case 0:
      FUZZ_CHECK(ftruncate(fd, offset) == 0, "truncation failed");
      break;
    case 1:
      WriteAt(fd, std::string(static_cast<std::size_t>(input.Range(1, 20000)), '\0'), offset);
      break;
    default: {
      std::string bytes = input.Bytes(64);
      if (bytes.empty()) bytes = "x";
      WriteAt(fd, bytes, offset);
    }
  }
}

void Run(InputReader& input) {
  // One drive C for every run, in a directory removed when the fuzzer ends.
  static const TempTree drive;
  const std::string start = input.Bytes(256);
  drive.Write("GAME.NES",
              start + std::string(static_cast<std::size_t>(input.Range(0, kSpan)), '\x5A'));
  const int other = open(drive.Path("GAME.NES").c_str(), O_RDWR);
  FUZZ_CHECK(other >= 0, "the scratch file cannot be opened");
  {
    HostFileSystem file_system(FakeEnvironment({{"MARVOC_DRIVE_C", drive.root()}}), drive.root());
    FileChannels channels(file_system);
    channels.OpenChannel("GAME.NES", 1, ChannelMode::kBinary);
    channels.OpenChannel("GAME.NES", 2, ChannelMode::kBinary);
    std::uint64_t positions[3] = {0, 0, 0};  // the model's, by channel number
    NoteVisibleAct();
    std::string at_act = ReadWhole(other);

    // What a read of `size` bytes at `position` gives as of the last act.
    auto expected = [&](std::uint64_t position, std::size_t size) {
      std::string bytes(size, '\0');
      if (position < at_act.size()) {
        const std::size_t held = std::min<std::size_t>(size, at_act.size() - position);
        std::memcpy(bytes.data(), at_act.data() + position, held);
      }
      return bytes;
    };
    auto advance = [&](int channel, std::size_t size) {
      std::uint64_t& position = positions[channel];
      if (position < at_act.size())
        position += std::min<std::uint64_t>(size, at_act.size() - position);
      FUZZ_CHECK(channels.Position(channel) == position, "channel %d at %llu, the model at %llu",
                 channel, static_cast<unsigned long long>(channels.Position(channel)),
                 static_cast<unsigned long long>(position));
    };

    while (!input.empty()) {
      const int channel = input.Range(1, 2);
      switch (input.Range(0, 5)) {
        case 0:
        case 1: {  // a run of one-byte reads
          const int count = input.Range(1, 4096);
          for (int k = 0; k < count; ++k) {
            std::uint8_t byte = 0xEE;
            const std::string want = expected(positions[channel], 1);
            channels.ReadBinary(channel, byte);
            FUZZ_CHECK(byte == static_cast<std::uint8_t>(want[0]),
                       "channel %d at %llu gave 0x%02X, the file held 0x%02X at the last act",
                       channel, static_cast<unsigned long long>(positions[channel]), byte,
                       static_cast<std::uint8_t>(want[0]));
            advance(channel, 1);
          }
          break;
        }
        case 2: {  // one read of several bytes
          const auto size = static_cast<std::size_t>(input.Range(0, 40000));
          std::string buffer(size, ' ');
          const std::string want = expected(positions[channel], size);
          channels.ReadBinary(channel, buffer);
          FUZZ_CHECK(buffer == want, "channel %d: a read of %zu at %llu differs from the file",
                     channel, size, static_cast<unsigned long long>(positions[channel]));
          advance(channel, size);
          break;
        }
        case 3: {  // closed and opened again: from the start
          const int closed[] = {channel};
          channels.CloseChannels(closed);
          channels.OpenChannel("GAME.NES", channel, ChannelMode::kBinary);
          positions[channel] = 0;
          break;
        }
        default: {  // outside changes, then a visible act
          const int changes = input.Range(0, 3);
          for (int k = 0; k < changes; ++k) ChangeFile(input, other);
          NoteVisibleAct();
          at_act = ReadWhole(other);
        }
      }
    }
  }
  close(other);
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marvoc::fuzz::InputReader input(data, size);
  marvoc::fuzz::Run(input);
  return 0;
}

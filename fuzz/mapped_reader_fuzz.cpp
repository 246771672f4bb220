// The mapped reader against pread on a file that changes between reads.
//
// The input is a file's first contents and then a list of steps on it: reads at an offset,
// looks through the reader's byte window, truncation to a size, writes of bytes or of zero
// bytes at an offset (which may grow the file), all within a few pages. The reader maps the
// file once, at the start, as the host file system does. Properties: every read reports
// success, and the bytes and their count are exactly what pread gives at that moment: bytes in
// the mapping, past its end, after the file shrank (SIGBUS on pages past the new end), grew
// back, or holds real zero bytes; what the window tells (never faulting) is true: a byte it
// holds is the file's byte at that offset, an end it tells is the file's end.

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "linux_fs/mapped_reader.h"
#include "linux_fs/temp_tree.h"

namespace marvoc::fuzz {
namespace {

constexpr int kSpan = 4 * 4096 + 64;  // offsets and sizes stay within about four pages

void WriteAll(int fd, std::string_view bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                             offset + static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "the scratch file cannot be written");
    done += static_cast<std::size_t>(n);
  }
}

std::size_t Pread(int fd, std::vector<std::uint8_t>& buffer, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = pread(fd, buffer.data() + got, buffer.size() - got,
                            static_cast<off_t>(offset + got));
    FUZZ_CHECK(n >= 0, "pread failed");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void Run(InputReader& input) {
  // One scratch file for every run, in a directory removed when the fuzzer ends.
  static const TempTree scratch;
  const int fd = open(scratch.Path("file").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0, "the scratch file cannot be opened");
  // The first contents: bytes from the input, then filler up to a chosen size, so that a short
  // input still maps several pages.
  const std::string start = input.Bytes(256);
  const int filler = input.Range(0, kSpan);
  WriteAll(fd, start, 0);
  if (filler > 0) WriteAll(fd, std::string(static_cast<std::size_t>(filler), '\x5A'),
                           static_cast<off_t>(start.size()));
  {
    MappedReader reader(fd);
    while (!input.empty()) {
      const int step = input.Range(0, 8);
      const int offset = input.Range(0, kSpan);
      if (step <= 3) {
        const int length = input.Range(0, step == 0 ? 3 : 2 * 4096 + 16);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(length));
        std::vector<std::uint8_t> got_bytes(static_cast<std::size_t>(length), 0xEE);
        const std::size_t expected_count = Pread(fd, expected, static_cast<std::uint64_t>(offset));
        std::size_t got = 0;
        const FsOutcome outcome =
            reader.ReadAt(static_cast<std::uint64_t>(offset), got_bytes, got);
        FUZZ_CHECK(outcome == FsOutcome::kOk, "a read at %d of %d failed (%d)", offset, length,
                   static_cast<int>(outcome));
        FUZZ_CHECK(got == expected_count, "a read at %d of %d got %zu bytes, pread %zu", offset,
                   length, got, expected_count);
        FUZZ_CHECK(got == 0 || std::memcmp(got_bytes.data(), expected.data(), got) == 0,
                   "a read at %d of %d got other bytes than pread", offset, length);
      } else if (step == 8) {
        // A run of one-byte looks through the window, as the program-ROM walk makes them.
        const int count = input.Range(1, 64);
        for (int k = 0; k < count; ++k) {
          const auto at = static_cast<std::uint64_t>(offset + k);
          std::uint8_t byte = 0;
          const ByteWindow::Answer answer = reader.window().Read(at, byte);
          if (answer == ByteWindow::Answer::kAsk) continue;
          std::vector<std::uint8_t> expected(1);
          const std::size_t held = Pread(fd, expected, at);
          if (answer == ByteWindow::Answer::kHeld) {
            FUZZ_CHECK(held == 1 && expected[0] == byte,
                       "the window told byte 0x%02X at %llu, where the file holds %s", byte,
                       static_cast<unsigned long long>(at), held == 1 ? "another" : "none");
          } else {
            FUZZ_CHECK(held == 0, "the window told the end at %llu, where the file holds 0x%02X",
                       static_cast<unsigned long long>(at), expected[0]);
          }
        }
      } else if (step == 4) {
        FUZZ_CHECK(ftruncate(fd, offset) == 0, "truncation failed");
      } else if (step == 5) {
        WriteAll(fd, std::string(static_cast<std::size_t>(input.Range(1, 4096)), '\0'), offset);
      } else {
        std::string bytes = input.Bytes(64);
        if (bytes.empty()) bytes = "x";
        WriteAll(fd, bytes, offset);
      }
    }
  }
  close(fd);
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marvoc::fuzz::InputReader input(data, size);
  marvoc::fuzz::Run(input);
  return 0;
}

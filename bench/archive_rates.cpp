// What one core does per second of each piece of --info's work on archived images, for the
// archive bench to derive the machine's limit from: decoding the members through the archive
// reader the scan uses (libarchive's inflate or LZMA, reading the archive from the page cache),
// and the image digests on the decoded bytes (ImageHasher, as the scan feeds it, in 256 KB
// pieces). It runs on one core (the first this process may use) and prints key=value lines.
//
// usage: archive_rates LIST   (LIST: archive paths, separated by NUL bytes)
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "info/image_hasher.h"
#include "one_core.h"

namespace {

using marvoc::bench::Clock;
using marvoc::bench::Seconds;
constexpr std::size_t kBuffer = 256 * 1024;

}  // namespace

int main(int argc, char** argv) {
  using marvoc::archive::ArchiveReader;
  using marvoc::archive::MemberEntry;
  using marvoc::archive::Outcome;
  if (argc != 2) {
    std::fprintf(stderr, "usage: archive_rates LIST\n");
    return 2;
  }
  const std::vector<std::string> paths = marvoc::bench::ReadPathList(argv[1]);
  marvoc::bench::PinToOneCore();
  std::vector<std::uint8_t> buffer(kBuffer);
  std::uint64_t bytes = 0;
  double decode = 0;
  double hash = 0;
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // The members decoded first (timed), then digested from memory (timed apart).
    std::vector<std::vector<std::uint8_t>> members;
    Clock::time_point start = Clock::now();
    {
      ArchiveReader reader(fd);
      MemberEntry entry;
      if (reader.Open() == Outcome::kOk) {
        while (reader.NextMember(entry) == Outcome::kOk) {
          std::vector<std::uint8_t> data;
          std::size_t count = 0;
          while (reader.Read(buffer, std::uint64_t{1} << 30, count) == Outcome::kOk && count > 0) {
            data.insert(data.end(), buffer.begin(), buffer.begin() + count);
          }
          bytes += data.size();
          members.push_back(std::move(data));
        }
      }
    }
    decode += Seconds(start);
    ::close(fd);
    start = Clock::now();
    for (const std::vector<std::uint8_t>& data : members) {
      marvoc::info::ImageHasher hasher(
          marvoc::info::SectionBounds{.rom_start = 16, .prg_size = 16384, .chr_size = 8192});
      for (std::size_t from = 0; from < data.size(); from += kBuffer) {
        const std::size_t size = std::min(kBuffer, data.size() - from);
        hasher.Feed(std::span<const std::uint8_t>(data.data() + from, size));
      }
      hasher.Finish();
    }
    hash += Seconds(start);
  }
  std::printf("bytes=%llu\ndecode_seconds=%.6f\nhash_seconds=%.6f\n",
              static_cast<unsigned long long>(bytes), decode, hash);
  return 0;
}

// The archive reader on any bytes, as --info reads a .zip or .7z: through a descriptor, with
// the bounds the input chooses.
//
// The input's first bytes choose the member bound, the archive's output and member limits and
// the read buffer's size; the rest is the archive, put in an in-memory file. Properties: no
// crash, every read ends; no member gives more than its bound, nor the archive more than its
// output limit or more members than its member limit; once the archive has failed, it stays
// failed; a member read whole holds the size its entry declares.

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "archive/archive_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace archive = marvoc::archive;  // libarchive declares a struct archive too
  namespace fuzz = marvoc::fuzz;
  using archive::Outcome;
  fuzz::InputReader input(data, size);
  const std::uint64_t bound = static_cast<std::uint64_t>(input.Range(0, 65535));
  const archive::ArchiveLimits limits{
      .output = static_cast<std::uint64_t>(input.Range(0, 65535)) * 16,
      .members = static_cast<std::size_t>(input.Range(0, 15)),
  };
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(input.Range(1, 4096)));
  const std::string bytes = input.Rest();

  const int fd = ::memfd_create("archive", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "memfd_create failed");
  FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
             "short write");
  {
    archive::ArchiveReader reader(fd, limits);
    Outcome outcome = reader.Open();
    std::size_t members = 0;
    std::uint64_t output = 0;
    archive::MemberEntry entry;
    while (outcome == Outcome::kOk && (outcome = reader.NextMember(entry)) == Outcome::kOk) {
      ++members;
      FUZZ_CHECK(members <= limits.members, "%zu members, limit %zu", members, limits.members);
      FUZZ_CHECK(entry.index + 1 == members, "member %zu has index %zu", members, entry.index);
      std::uint64_t read = 0;
      std::size_t count = 0;
      while ((outcome = reader.Read(buffer, bound, count)) == Outcome::kOk && count > 0) {
        FUZZ_CHECK(count <= buffer.size(), "%zu bytes into a buffer of %zu", count, buffer.size());
        read += count;
        output += count;
        FUZZ_CHECK(read <= bound, "member %zu gave %llu bytes, bound %llu", members,
                   static_cast<unsigned long long>(read), static_cast<unsigned long long>(bound));
        FUZZ_CHECK(output <= limits.output, "archive gave %llu bytes, limit %llu",
                   static_cast<unsigned long long>(output),
                   static_cast<unsigned long long>(limits.output));
      }
      if (outcome == Outcome::kOk && entry.size) {
        FUZZ_CHECK(read == *entry.size, "member read whole with %llu bytes, entry says %llu",
                   static_cast<unsigned long long>(read),
                   static_cast<unsigned long long>(*entry.size));
      }
      if (outcome == Outcome::kMemberFailed) {
        FUZZ_CHECK(!reader.error().empty(), "a member failed without a reason");
        outcome = Outcome::kOk;
      }
    }
    if (outcome == Outcome::kArchiveFailed) {
      FUZZ_CHECK(!reader.error().empty(), "the archive failed without a reason");
      std::size_t count = 1;
      FUZZ_CHECK(reader.NextMember(entry) == Outcome::kArchiveFailed, "a failed archive went on");
      FUZZ_CHECK(reader.Read(buffer, bound, count) == Outcome::kArchiveFailed && count == 0,
                 "a failed archive gave bytes");
    }
  }
  ::close(fd);
  return 0;
}

#include "info/read_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cartridge/ines_layout.h"

namespace marvoc::info {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Reason(std::string_view cause) {
  std::string reason(kNotAnImage);
  if (!cause.empty()) {
    reason += ": ";
    reason += cause;
  }
  return reason;
}

ImageReport Failed(ImageReport report, std::string_view cause) {
  report.error = Reason(cause);
  return report;
}

ImageReport FailedErrno(ImageReport report, int error) {
  return Failed(std::move(report), std::strerror(error));
}

// Fills `buffer` from `fd` as far as the file goes; the count read, or -1 with errno. `before`
// bytes were read already and fstat gave `expected` in all: once those are in, a short read is
// the end, so that a file that fits the buffer costs one read, not a second one to see the end
// (a file that grew meanwhile fills more than it said, which the caller sees).
ssize_t ReadFull(int fd, std::span<std::uint8_t> buffer, std::uint64_t before,
                 std::uint64_t expected) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    if (filled < buffer.size() && before + filled >= expected) break;
  }
  return static_cast<ssize_t>(filled);
}

}  // namespace

ImageReport ReadImage(const std::string& path, std::span<std::uint8_t> buffer) {
  ImageReport report;
  report.path = path;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return FailedErrno(std::move(report), errno);
  if (S_ISDIR(status.st_mode)) return FailedErrno(std::move(report), EISDIR);
  if (!S_ISREG(status.st_mode)) return Failed(std::move(report), "not a regular file");

  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return FailedErrno(std::move(report), errno);
  if (::fstat(file.get(), &status) != 0) return FailedErrno(std::move(report), errno);
  if (!S_ISREG(status.st_mode)) return Failed(std::move(report), "not a regular file");
  report.file_size = static_cast<std::uint64_t>(status.st_size);
  // Read-ahead helps only a file that takes more than one buffer.
  if (report.file_size > buffer.size()) ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  ssize_t got = ReadFull(file.get(), buffer, 0, report.file_size);
  if (got < 0) return FailedErrno(std::move(report), errno);
  if (static_cast<std::size_t>(got) < kHeaderSize) {
    return Failed(std::move(report),
                  std::to_string(got) + " bytes, shorter than the 16-byte header");
  }
  HeaderBytes header;
  std::memcpy(header.data(), buffer.data(), header.size());
  if (!HasInesMagic(header)) return Failed(std::move(report), "");

  report.facts = DecodeHeader(header, report.file_size);
  ImageHasher hasher(SectionBounds{
      .rom_start = kHeaderSize + (report.facts.trainer ? ines::kTrainerSize : 0),
      .prg_size = report.facts.prg_rom_size,
      .chr_size = report.facts.chr_rom_size,
  });
  std::uint64_t total = 0;
  while (got > 0) {
    total += static_cast<std::uint64_t>(got);
    hasher.Feed(buffer.first(static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) < buffer.size()) break;  // the end of the file
    got = ReadFull(file.get(), buffer, total, report.file_size);
    if (got < 0) return FailedErrno(std::move(report), errno);
  }
  // The facts were decoded for the size the file had when it was opened.
  if (total != report.file_size)
    return Failed(std::move(report), "the file changed while it was read");
  report.digests = hasher.Finish();
  return report;
}

}  // namespace marvoc::info

#include "info/read_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cartridge/ines_layout.h"
#include "info/file_type.h"
#include "posix/descriptor.h"

namespace marvoc::info {
namespace {

ImageReport Failed(ImageReport report, std::string reason) {
  report.error = std::move(reason);
  return report;
}

std::string NotAnImage(std::string_view cause) {
  return std::string(kNotAnImage) + ": " + std::string(cause);
}

// The refusal of a file that is not a regular one; empty for a regular file (or one whose type
// is not known yet).
std::string_view NotRegular(FileType type) {
  switch (type) {
    case FileType::kDirectory:
      return "is a directory";
    case FileType::kFifo:
      return "is a FIFO, not a regular file";
    case FileType::kCharacterDevice:
      return "is a character device, not a regular file";
    case FileType::kBlockDevice:
      return "is a block device, not a regular file";
    case FileType::kSocket:
      return "is a socket, not a regular file";
    case FileType::kOther:
      return "is not a regular file";
    case FileType::kUnknown:
    case FileType::kRegular:
      break;
  }
  return {};
}

// Why `path` could not be opened, `error` being open's errno.
std::string OpenFailure(const std::string& path, int error) {
  switch (error) {
    case ENOENT: {
      // A name that is there while the open found nothing is a link to a missing target.
      struct stat status {};
      if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        return "dangling symbolic link: its target does not exist";
      }
      return "no such file";
    }
    case EACCES:
    case EPERM:
      return "cannot be read: permission denied";
    case EISDIR:
      return "is a directory";
    default:
      return std::string("cannot be read: ") + std::strerror(error);
  }
}

std::string ReadFailure(int error) {
  return std::string("cannot be read: ") + std::strerror(error);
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

std::string StartsWith(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "starts with";
  for (const std::uint8_t byte : bytes.first(header_field::kMagicLength)) {
    text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace

SectionBounds SectionsOf(const HeaderFacts& facts) {
  return SectionBounds{
      .rom_start = kHeaderSize + (facts.trainer ? ines::kTrainerSize : 0),
      .prg_size = facts.prg_rom_size,
      .chr_size = facts.chr_rom_size,
  };
}

std::string HeaderRefusal(std::span<const std::uint8_t> start) {
  if (start.size() < kHeaderSize) {
    return NotAnImage(std::to_string(start.size()) + " bytes, shorter than the 16-byte header");
  }
  HeaderBytes header;
  std::memcpy(header.data(), start.data(), header.size());
  if (!HasFullInesMagic(header)) return NotAnImage(StartsWith(header));
  return {};
}

ImageReport ReadImage(const std::string& path, std::span<std::uint8_t> buffer,
                      const ReadOptions& options) {
  ImageReport report;
  report.path = path;
  if (const std::string_view refusal = NotRegular(options.known_type); !refusal.empty()) {
    return Failed(std::move(report), std::string(refusal));
  }
  const posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return Failed(std::move(report), OpenFailure(path, errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return Failed(std::move(report), ReadFailure(errno));
  if (const std::string_view refusal = NotRegular(TypeOfMode(status.st_mode)); !refusal.empty()) {
    return Failed(std::move(report), std::string(refusal));
  }
  report.file_size = static_cast<std::uint64_t>(status.st_size);
  // Read-ahead helps only a file that takes more than one buffer.
  if (report.file_size > buffer.size()) ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  ssize_t got = ReadFull(file.get(), buffer, 0, report.file_size);
  if (got < 0) return Failed(std::move(report), ReadFailure(errno));
  std::string refusal = HeaderRefusal(buffer.first(static_cast<std::size_t>(got)));
  if (!refusal.empty()) return Failed(std::move(report), std::move(refusal));
  HeaderBytes header;
  std::memcpy(header.data(), buffer.data(), header.size());

  report.facts = DecodeHeader(header, report.file_size);
  ImageHasher hasher(SectionsOf(report.facts), options.extra);
  std::uint64_t total = 0;
  while (got > 0) {
    total += static_cast<std::uint64_t>(got);
    hasher.Feed(buffer.first(static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) < buffer.size()) break;  // the end of the file
    got = ReadFull(file.get(), buffer, total, report.file_size);
    if (got < 0) return Failed(std::move(report), ReadFailure(errno));
  }
  // The facts were decoded for the size the file had when it was opened.
  if (total != report.file_size) {
    return Failed(std::move(report), "changed while it was read");
  }
  report.digests = hasher.Finish();
  return report;
}

}  // namespace marvoc::info

/*
 * Streams a regular file through the caller's buffer into digests. ReadChunks does the reading and
 * hands over each chunk; DigestWholeFile starts at byte 0, while Sha1WithHeader feeds the given
 * header first and then the file from an offset. The buffer is overwritten by each read, so calls
 * running at once need separate buffers.
 */
#include "info/dat_rehash.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace marvoc::info {
namespace {

// Feeds the regular file's bytes from `from` to `take`, chunk by chunk; false when it cannot
// be opened or read, or is no regular file.
bool ReadChunks(const std::string& path, std::uint64_t from, std::span<std::uint8_t> buffer,
                const std::function<void(std::span<const std::uint8_t>)>& take) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  // The type is checked on the open descriptor, so it is that of the file read. An empty buffer
  // must fail, as a read of zero bytes would look like the end.
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && !buffer.empty();
  auto offset = static_cast<off_t>(from);
  while (ok) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    // At the end of the file ok stays true, so an empty file succeeds without a chunk.
    if (got <= 0) break;
    take(buffer.first(static_cast<std::size_t>(got)));
    offset += got;
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<WholeFile> DigestWholeFile(const std::string& path, std::span<std::uint8_t> buffer,
                                         ExtraDigests extra) {
  WholeFile whole;
  Sha1Context sha1;
  std::optional<Md5Context> md5;
  std::optional<Sha256Context> sha256;
  if (extra.md5) md5.emplace();
  if (extra.sha256) sha256.emplace();
  std::uint32_t crc = 0;
  const bool read = ReadChunks(path, 0, buffer, [&](std::span<const std::uint8_t> chunk) {
    crc = libdeflate_crc32(crc, chunk.data(), chunk.size());
    sha1.Update(chunk);
    if (md5) md5->Update(chunk);
    if (sha256) sha256->Update(chunk);
    whole.size += chunk.size();
  });
  // Chunks may have been digested before a read failed, so the partial digests are dropped.
  if (!read) return std::nullopt;
  whole.digest.crc32 = crc;
  whole.digest.sha1 = sha1.Finish();
  if (md5) whole.md5 = md5->Finish();
  if (sha256) whole.sha256 = sha256->Finish();
  return whole;
}

std::optional<Sha1Value> Sha1WithHeader(const std::string& path, std::uint64_t data_offset,
                                        const HeaderBytes& header, std::span<std::uint8_t> buffer) {
  Sha1Context sha1;
  sha1.Update(header);
  if (!ReadChunks(path, data_offset, buffer,
                  [&sha1](std::span<const std::uint8_t> chunk) { sha1.Update(chunk); })) {
    return std::nullopt;
  }
  return sha1.Finish();
}

}  // namespace marvoc::info

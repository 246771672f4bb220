#include "info/archive_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <semaphore>

#include "archive/archive_reader.h"
#include "info/path_walk.h"
#include "info/read_image.h"
#include "info/saturating_size.h"
#include "posix/descriptor.h"

namespace marvoc::info {
namespace {

using archive::ArchiveReader;
using archive::MemberEntry;
using archive::Outcome;

// 7z archives decoded at once in the whole process. Each decoder holds its dictionary (16 MB
// at 7-Zip's default level) and libarchive's buffers, some 20 MB measured, which on 15 cores
// took a scan of solid archives past 320 MB; ten at once keep it near 250 MB.
constexpr std::ptrdiff_t kSevenZipAtOnce = 10;

class SevenZipSlot {
 public:
  explicit SevenZipSlot(bool needed) : held_(needed) {
    if (held_) Slots().acquire();
  }
  ~SevenZipSlot() {
    if (held_) Slots().release();
  }
  SevenZipSlot(const SevenZipSlot&) = delete;
  SevenZipSlot& operator=(const SevenZipSlot&) = delete;

 private:
  static std::counting_semaphore<kSevenZipAtOnce>& Slots() {
    static std::counting_semaphore<kSevenZipAtOnce> slots(kSevenZipAtOnce);
    return slots;
  }
  bool held_;
};

bool EndsWith(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = end[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != extension[i]) return false;
  }
  return true;
}

bool IsImageMember(const MemberEntry& entry, const ArchiveScanRules& rules) {
  if (!entry.is_file) return false;
  return HasNesExtension(entry.name) || (rules.headerless_members && EndsWith(entry.name, ".unh"));
}

// Fills `buffer` with the member's next bytes as far as it goes; false when the reader failed.
bool Fill(ArchiveReader& reader, std::span<std::uint8_t> buffer, std::uint64_t bound,
          std::size_t& filled, Outcome& outcome) {
  filled = 0;
  while (filled < buffer.size()) {
    std::size_t count = 0;
    outcome = reader.Read(buffer.subspan(filled), bound, count);
    if (outcome != Outcome::kOk) return false;
    if (count == 0) break;
    filled += count;
  }
  return true;
}

// The report of one image member; `outcome` tells whether the archive can go on.
ImageReport ReadMember(ArchiveReader& reader, const MemberEntry& entry, const std::string& path,
                       std::span<std::uint8_t> buffer, const ArchiveScanRules& rules,
                       Outcome& outcome) {
  ImageReport report;
  report.path = path;
  report.member = ArchiveMember{entry.name, entry.stored_name, entry.index, std::nullopt};
  outcome = Outcome::kOk;
  const auto failed = [&](std::string reason) {
    report.error = std::move(reason);
    return std::move(report);
  };
  if (!entry.size) return failed("its entry gives no size");
  report.file_size = *entry.size;
  if (report.file_size > kMaxMemberSize) {
    return failed("larger than " + std::to_string(kMaxMemberSize) + " bytes, not read");
  }

  std::size_t filled = 0;
  if (!Fill(reader, buffer, kMaxMemberSize, filled, outcome)) return failed(reader.error());
  if (std::string refusal = HeaderRefusal(buffer.first(filled)); !refusal.empty()) {
    if (rules.headerless_members) {
      // Headerless data, maybe: the whole member's digest, for the databases to look up.
      ImageHasher whole(SectionBounds{.rom_start = kHeaderSize});
      while (filled > 0) {
        whole.Feed(buffer.first(filled));
        if (filled < buffer.size()) break;
        if (!Fill(reader, buffer, kMaxMemberSize, filled, outcome)) return failed(reader.error());
      }
      report.member->whole = whole.Finish().file;
    }
    return failed(std::move(refusal));
  }
  HeaderBytes header;
  std::memcpy(header.data(), buffer.data(), header.size());

  report.facts = DecodeHeader(header, report.file_size);
  const std::uint64_t bound = MemberBound(report.facts.declared_size);
  if (report.file_size > bound) {
    return failed("larger than " + std::to_string(bound) +
                  " bytes (its header's size and 1 MiB), not read");
  }
  ImageHasher hasher(SectionsOf(report.facts), rules.extra);
  while (filled > 0) {
    hasher.Feed(buffer.first(filled));
    if (filled < buffer.size()) break;  // the member's end
    if (!Fill(reader, buffer, bound, filled, outcome)) return failed(reader.error());
  }
  // The reader holds the member to its entry's size: what was fed is the whole member.
  report.digests = hasher.Finish();
  return report;
}

ImageReport ArchiveFailure(const std::string& path, std::string reason) {
  ImageReport report;
  report.path = path;
  report.error = std::move(reason);
  return report;
}

}  // namespace

bool HasArchiveExtension(std::string_view name) {
  return EndsWith(name, ".zip") || EndsWith(name, ".7z");
}

std::uint64_t MemberBound(std::uint64_t declared_size) {
  return std::min(SaturatingAdd(declared_size, kMemberSlack), kMaxMemberSize);
}

void ReadArchiveImages(const std::string& path, std::span<std::uint8_t> buffer,
                       const ArchiveScanRules& rules,
                       const std::function<void(ImageReport&&)>& report) {
  const posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return report(ArchiveFailure(path, std::strerror(errno)));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return report(ArchiveFailure(path, std::strerror(errno)));
  if (!S_ISREG(status.st_mode)) return report(ArchiveFailure(path, "not a regular file"));

  const SevenZipSlot slot(EndsWith(path, ".7z"));
  ArchiveReader reader(file.get());
  if (reader.Open() != Outcome::kOk) return report(ArchiveFailure(path, reader.error()));
  MemberEntry entry;
  Outcome outcome = Outcome::kOk;
  while ((outcome = reader.NextMember(entry)) == Outcome::kOk) {
    if (entry.is_file && entry.name.empty()) {
      report(ArchiveFailure(path, "the name of member " + std::to_string(entry.index + 1) +
                                      " cannot be read as UTF-8"));
      continue;
    }
    if (!IsImageMember(entry, rules)) continue;
    Outcome read = Outcome::kOk;
    report(ReadMember(reader, entry, path, buffer, rules, read));
    if (read == Outcome::kArchiveFailed) return;  // its report gave the reason
  }
  if (outcome == Outcome::kArchiveFailed) report(ArchiveFailure(path, reader.error()));
}

std::optional<Sha1Value> MemberSha1WithHeader(const std::string& path, std::size_t index,
                                              std::uint64_t data_offset, const HeaderBytes& header,
                                              std::span<std::uint8_t> buffer) {
  const posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  // No 7z slot of its own: it runs while its caller reads the same archive and holds one.
  ArchiveReader reader(file.get());
  if (reader.Open() != Outcome::kOk) return std::nullopt;
  MemberEntry entry;
  do {
    if (reader.NextMember(entry) != Outcome::kOk) return std::nullopt;
  } while (entry.index < index);
  if (entry.index != index) return std::nullopt;
  Sha1Context sha1;
  sha1.Update(header);
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t count = 0;
    if (reader.Read(buffer, kMaxMemberSize, count) != Outcome::kOk) return std::nullopt;
    if (count == 0) return sha1.Finish();
    std::span<const std::uint8_t> piece = buffer.first(count);
    if (offset < data_offset) {
      const std::uint64_t skip = std::min<std::uint64_t>(data_offset - offset, count);
      piece = piece.subspan(static_cast<std::size_t>(skip));
    }
    offset += count;
    sha1.Update(piece);
  }
}

}  // namespace marvoc::info

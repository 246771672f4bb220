#pragma once
// Reads the members of a .zip or .7z archive through its open descriptor with libarchive: no
// temporary file and no other program. The reader knows archives only: names, sizes and byte
// streams, never what the bytes are.
//
// Every archive is taken to be hostile, so the reader keeps to bounds: a member is read only up
// to the bound its caller gives (one byte past it is a failure of that member); an archive's
// members together give at most `ArchiveLimits::output` decoded bytes (a member skipped in a
// 7z is decoded all the same and counts), and at most `ArchiveLimits::members` entries are
// taken; past either, the archive fails and gives nothing more.
//
// Outcomes are plain: kMemberFailed ends the current member only (the next NextMember goes
// on), kArchiveFailed ends the archive. error() says why, naming neither archive nor member
// (the caller knows both). Not thread-safe; any number of readers may run on their own threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct archive;

namespace marvoc::archive {

inline constexpr std::uint64_t kMaxArchiveOutput = std::uint64_t{4} << 30;
inline constexpr std::size_t kMaxArchiveMembers = 100000;

struct ArchiveLimits {
  std::uint64_t output = kMaxArchiveOutput;
  std::size_t members = kMaxArchiveMembers;
};

struct MemberEntry {
  std::size_t index = 0;  // 0 for the archive's first entry, directories included
  // The name as UTF-8: a zip name without the UTF-8 flag is read as code page 437, a 7z name
  // from its UTF-16. Empty when it cannot be read (a zip name flagged UTF-8 that is not).
  std::string name;
  // The name's bytes as the archive stores them (a 7z's UTF-16 names: their UTF-8 form).
  std::string stored_name;
  std::optional<std::uint64_t> size;  // as the entry declares it
  bool is_file = false;               // a regular file: not a directory, link or device
  bool encrypted = false;
};

enum class Outcome { kOk, kEnd, kMemberFailed, kArchiveFailed };

class ArchiveReader {
 public:
  // `fd` is an open archive file; it stays the caller's and must outlive the reader.
  explicit ArchiveReader(int fd, ArchiveLimits limits = {});
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // kOk, or kArchiveFailed when the file is no zip or 7z that can be read.
  Outcome Open();
  // The next entry (kOk), the end of the archive (kEnd) or kArchiveFailed. What was not read
  // of the previous member is skipped.
  Outcome NextMember(MemberEntry& entry);
  // Up to `buffer.size()` more bytes of the current member into `buffer`; `count` 0 with kOk
  // at its end. The member may hold at most `bound` bytes: past that it fails, never decoded
  // beyond one byte more. At its end it fails when it holds other than its entry's size.
  Outcome Read(std::span<std::uint8_t> buffer, std::uint64_t bound, std::size_t& count);

  const std::string& error() const { return error_; }

 private:
  struct Channel;
  Outcome FailArchive(std::string reason);
  Outcome FailMember(std::string reason);
  Outcome ArchiveOrMemberFailure(long code, std::string_view what);
  // The stored bytes of entry `index`'s name, from a second pass that converts no name.
  std::string StoredName(std::size_t index);

  ArchiveLimits limits_;
  std::unique_ptr<Channel> channel_;
  ::archive* archive_ = nullptr;
  std::unique_ptr<Channel> names_channel_;
  ::archive* names_ = nullptr;
  std::size_t names_at_ = 0;  // entries the name pass has taken
  bool is_7z_ = false;
  bool empty_ = false;  // a zip of no member, which libarchive does not open
  bool failed_ = false;
  std::size_t members_ = 0;
  std::uint64_t output_ = 0;
  // The current member.
  bool in_member_ = false;
  bool member_done_ = true;  // read to its end, or failed
  bool member_encrypted_ = false;
  std::optional<std::uint64_t> member_size_;
  std::uint64_t member_read_ = 0;
  std::string error_;
};

}  // namespace marvoc::archive

#pragma once
// Numbered file channels (1-255): a Binary channel reads bytes at a position, an Input channel
// reads text lines. Every read gives the file as it was at the program's last visible act: each
// channel reads ahead into a buffer of its own (read_ahead.h) that the next act empties. Every
// name is resolved first. Every failure is a run-time error; a failed operation leaves the
// channel table (and a line variable) unchanged.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "file_system/file_system.h"
#include "files/read_ahead.h"

namespace marvoc {

enum class ChannelMode { kInput = 1, kBinary = 32 };

inline constexpr std::size_t kMaxLineLength = 32766;

// The two channels this program opens: the cartridge image and the opcode resource file.
inline constexpr int kCartridgeChannel = 1;
inline constexpr int kOpcodeChannel = 2;

class FileChannels {
 public:
  explicit FileChannels(FileSystem& file_system);
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  // Binary: read-write, then write-only, then read-only; a missing file is created empty first
  // (held by the file system, on no disk: see FileSystem::Create).
  // Input: read-only, never creating.
  void OpenChannel(std::string_view name, int channel, ChannelMode mode);
  // Fills the whole buffer from the channel's position: the bytes the file holds there, then
  // zero bytes. The position moves by the bytes the file held.
  void ReadBinary(int channel, std::span<std::uint8_t> buffer);
  void ReadBinary(int channel, std::string& buffer);
  // ReadBinary of one byte, the walk's read: from the read-ahead without a call when it can.
  void ReadBinary(int channel, std::uint8_t& byte) {
    if (channel == hot_->number && hot_->ahead.TakeByte(hot_->position, byte)) return;
    ReadBinary(channel, std::span<std::uint8_t>(&byte, 1));
  }
  // For a walk of one-byte reads: the bytes that one-byte reads of the channel from its position
  // would give now, as far as its read-ahead holds them; empty when the next read has to go to
  // the file (ReadBinary does that). They stay what those reads would give only until the
  // program's next visible act (ports/visible_acts.h): HeldAheadCurrent tells whether one came
  // since. SkipHeld moves the channel's position past `count` of them, as that many reads would.
  std::span<const std::uint8_t> HeldAhead(int channel) const {
    if (channel != hot_->number || !hot_->ahead.Answers(hot_->position)) return {};
    return hot_->ahead.From(hot_->position);
  }
  bool HeldAheadCurrent() const { return hot_->ahead.Current(); }
  void SkipHeld(std::size_t count) { hot_->position += count; }
  // The next text line of an Input channel (CR or CR LF ends it; LF is kept; NUL dropped;
  // byte 26 ends the data).
  void ReadLine(int channel, std::string& line);
  // Closes the listed channels; an empty list closes every open one.
  void CloseChannels(std::span<const int> channels = {});
  // Closes the channel (nothing happens when it is not open) and, when its Binary open created
  // the file, removes that very file: known by its identity, never by matching a name, so a file
  // that existed before the open, or one another program put under the name since, is never
  // removed. The file made is held by the file system alone, so this changes no disk. A refused
  // removal raises its error after the channel is closed.
  void CloseRemovingCreatedFile(int channel);
  // Deletes every ordinary file that the name or pattern matches.
  void DeleteFiles(std::string_view pattern);

  bool IsOpen(int channel) const;
  // True when the channel's Binary open created the file because it did not exist, and the
  // channel holds the file it created.
  bool CreatedByOpen(int channel) const;
  // The channel's position (Binary) in bytes from the start of the file.
  std::uint64_t Position(int channel) const;
  // The full name the channel was opened under.
  std::string FullName(int channel) const;

 private:
  struct Channel {
    int number = 0;  // 1-255; 0 for the idle channel alone
    ChannelMode mode = ChannelMode::kBinary;
    FileHandle handle = -1;
    std::string full_name;
    std::optional<FileIdentity> created;  // Binary: the file its open created, while it holds it
    std::uint64_t position = 0;           // the next byte to read (Input: to deliver)
    ReadAhead ahead;
    bool more_data = true;  // Input: cleared for good at the end of the data
  };
  Channel& Lookup(int channel, ChannelMode mode);
  // The Binary open of the channel's full name, creating a missing file.
  void OpenBinary(Channel& entry);
  // The next byte of an Input channel, or kEndOfData at the end of the data.
  int NextTextByte(Channel& open);
  // Points the one-byte path at the idle channel: no channel's bytes.
  void ForgetHotChannel();

  FileSystem& file_system_;
  std::map<int, std::unique_ptr<Channel>> channels_;
  // The Binary channel read last: a walk reads one channel millions of times in a row. Without
  // one, the idle channel, whose number no channel has and whose empty read-ahead answers
  // nothing.
  Channel idle_;
  Channel* hot_ = &idle_;
};

}  // namespace marvoc

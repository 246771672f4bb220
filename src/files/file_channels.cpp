#include "files/file_channels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "file_system/dos_characters.h"
#include "file_system/dos_path.h"
#include "files/outcome_errors.h"
#include "files/resolve_file_name.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;
constexpr std::size_t kTextChunk = 4096;
constexpr int kEndOfData = -1;
constexpr std::uint8_t kEndOfText = 26;  // Ctrl-Z ends the data of a text file

// The character devices a name can designate: "KYBD:", "SCRN:", ... (any case).
bool IsDeviceName(std::string_view name, bool& is_pipe) {
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string head = UpperCaseAscii(name.substr(0, 4));
  static constexpr std::array<std::string_view, 9> kDevices = {
      "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};
  is_pipe = head == "PIPE";
  return std::find(kDevices.begin(), kDevices.end(), head) != kDevices.end();
}

}  // namespace

struct FileChannels::Channel {
  ChannelMode mode;
  FileHandle handle;
  std::string full_name;
  std::optional<FileIdentity> created;  // Binary: the file its open created, while it holds it
  std::uint64_t position = 0;          // Binary: the next byte to read; Input: where the chunk ends
  const ByteWindow* window = nullptr;  // Binary: the file system's window, if it has one

  // Input: the chunk read from the file and how far it has been delivered.
  std::vector<std::uint8_t> chunk;
  std::size_t chunk_next = 0;
  std::size_t chunk_size = 0;
  bool more_data = true;
  int put_back = kEndOfData;
};

FileChannels::FileChannels(FileSystem& file_system) : file_system_(file_system) {}

FileChannels::~FileChannels() {
  for (auto& [number, channel] : channels_) file_system_.Close(channel->handle);
}

void FileChannels::OpenChannel(std::string_view name, int channel, ChannelMode mode) {
  if (name.empty()) RaiseRunTimeError(error::kBadFileNameOrNumber);
  bool is_pipe = false;
  if (IsDeviceName(name, is_pipe)) {
    // Device channels are not supported: none can be read as a file.
    RaiseRunTimeError(is_pipe ? error::kDeviceUnavailable : error::kBadFileMode);
  }
  const ResolvedName resolved = ResolveFileName(file_system_, name);
  if (resolved.has_wildcard) RaiseRunTimeError(error::kBadFileName);
  if (channel < kFirstChannel || channel > kLastChannel) {
    RaiseRunTimeError(error::kBadFileNameOrNumber);
  }
  if (channels_.contains(channel)) RaiseRunTimeError(error::kFileAlreadyOpen);

  auto entry = std::make_unique<Channel>();
  entry->mode = mode;
  entry->full_name = resolved.full_name;
  const std::string& full_name = entry->full_name;
  if (mode == ChannelMode::kBinary) {
    OpenBinary(*entry);
  } else {
    const FsOutcome outcome = file_system_.Open(full_name, OpenAccess::kReadOnly, entry->handle);
    if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kOpenInput, outcome);
    entry->chunk.resize(kTextChunk);
  }
  channels_.emplace(channel, std::move(entry));
}

void FileChannels::OpenBinary(Channel& entry) {
  const std::string& full_name = entry.full_name;
  FsOutcome outcome = file_system_.Open(full_name, OpenAccess::kReadWrite, entry.handle);
  FileIdentity made;
  bool made_here = false;
  if (outcome == FsOutcome::kFileNotFound) {
    // A file that appeared since the open looked for it is opened as any existing file: only a
    // file this open made counts as its own.
    const FsOutcome created = file_system_.Create(full_name, made);
    if (created != FsOutcome::kOk && created != FsOutcome::kFileExists) {
      RaiseFailure(FileOperation::kCreate, created);
    }
    made_here = created == FsOutcome::kOk;
    outcome = file_system_.Open(full_name, OpenAccess::kReadWrite, entry.handle);
  }
  for (OpenAccess fallback : {OpenAccess::kWriteOnly, OpenAccess::kReadOnly}) {
    if (outcome != FsOutcome::kAccessDenied && outcome != FsOutcome::kSharingViolation) break;
    outcome = file_system_.Open(full_name, fallback, entry.handle);
  }
  if (outcome != FsOutcome::kOk) {
    // A failed open leaves nothing behind: not even the file it created (and only that one).
    if (made_here) file_system_.DeleteCreated(full_name, made);
    RaiseFailure(FileOperation::kOpenBinary, outcome);
  }
  // The file opened is the one made only if no other program put another under the name in
  // between; while the channel holds it, its identity stays its own.
  FileIdentity opened;
  if (made_here && file_system_.Identify(entry.handle, opened) == FsOutcome::kOk &&
      opened == made) {
    entry.created = made;
  }
  entry.window = file_system_.Window(entry.handle);
}

FileChannels::Channel& FileChannels::Lookup(int channel, ChannelMode mode) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) RaiseRunTimeError(error::kBadFileNameOrNumber);
  if (found->second->mode != mode) RaiseRunTimeError(error::kBadFileMode);
  return *found->second;
}

void FileChannels::ReadBinary(int channel, std::span<std::uint8_t> buffer) {
  if (channel != last_binary_number_ || last_binary_ == nullptr) {
    // A failed lookup leaves the cache as it was: it names a channel still open (every close
    // empties it).
    last_binary_ = &Lookup(channel, ChannelMode::kBinary);
    last_binary_number_ = channel;
    last_window_ = last_binary_->window;
    last_position_ = &last_binary_->position;
  }
  Channel& open = *last_binary_;
  if (buffer.empty()) return;
  std::size_t got = 0;
  const FsOutcome outcome = file_system_.ReadAt(open.handle, open.position, buffer, got);
  if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kRead, outcome);
  got = std::min(got, buffer.size());
  std::memset(buffer.data() + got, 0, buffer.size() - got);
  open.position += got;
}

void FileChannels::ReadBinary(int channel, std::string& buffer) {
  ReadBinary(channel, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()),
                                              buffer.size()));
}

// The next byte of an Input channel, or kEndOfData at the end of the file or at byte 26.
static int NextTextByte(FileSystem& file_system, auto& open) {
  if (open.put_back != kEndOfData) {
    const int byte = open.put_back;
    open.put_back = kEndOfData;
    return byte;
  }
  if (!open.more_data) return kEndOfData;
  if (open.chunk_next == open.chunk_size) {
    std::size_t got = 0;
    const FsOutcome outcome = file_system.ReadAt(open.handle, open.position, open.chunk, got);
    if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kRead, outcome);
    open.position += got;
    open.chunk_next = 0;
    open.chunk_size = std::min(got, open.chunk.size());
    if (open.chunk_size == 0) {
      open.more_data = false;
      return kEndOfData;
    }
  }
  const std::uint8_t byte = open.chunk[open.chunk_next++];
  if (byte == kEndOfText) {
    open.more_data = false;
    return kEndOfData;
  }
  return byte;
}

void FileChannels::ReadLine(int channel, std::string& line) {
  Channel& open = Lookup(channel, ChannelMode::kInput);
  int byte = NextTextByte(file_system_, open);
  if (byte == kEndOfData) RaiseRunTimeError(error::kInputPastEndOfFile);

  constexpr int kLf = 10;
  constexpr int kCr = 13;
  std::string collected;
  bool after_lf = false;
  for (; byte != kEndOfData; byte = NextTextByte(file_system_, open)) {
    if (byte == kCr && !after_lf) {
      const int next = NextTextByte(file_system_, open);
      if (next != kLf) open.put_back = next;
      break;
    }
    if (byte == 0) {  // dropped; the byte after it no longer follows an LF
      after_lf = false;
      continue;
    }
    if (collected.size() == kMaxLineLength) RaiseRunTimeError(error::kIllegalFunctionCall);
    collected += static_cast<char>(byte);
    after_lf = byte == kLf;
  }
  line = std::move(collected);
}

void FileChannels::CloseChannels(std::span<const int> channels) {
  last_binary_ = nullptr;
  last_window_ = nullptr;
  if (channels.empty()) {
    for (auto& [number, channel] : channels_) file_system_.Close(channel->handle);
    channels_.clear();
    return;
  }
  for (int number : channels) {
    auto found = channels_.find(number);
    if (found == channels_.end()) continue;
    file_system_.Close(found->second->handle);
    channels_.erase(found);
  }
}

void FileChannels::CloseRemovingCreatedFile(int channel) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  const Channel& open = *found->second;
  // Removed while the channel still holds the file, so that no other file can take its
  // identity meanwhile; a name that holds another file now is left alone.
  FsOutcome removed = FsOutcome::kOk;
  if (open.created) removed = file_system_.DeleteCreated(open.full_name, *open.created);
  const std::array<int, 1> closing{channel};
  CloseChannels(closing);
  if (removed != FsOutcome::kOk && removed != FsOutcome::kFileNotFound) {
    RaiseFailure(FileOperation::kDelete, removed);
  }
}

void FileChannels::DeleteFiles(std::string_view pattern) {
  const ResolvedName resolved = ResolveFileName(file_system_, pattern);
  if (resolved.last_component == resolved.full_name.size()) {
    RaiseRunTimeError(error::kFileNotFound);  // a directory alone names no file
  }
  const std::string directory = resolved.full_name.substr(0, resolved.last_component);

  FindCursor cursor;
  DirectoryEntry entry;
  // Mask 0: ordinary files only (read-only and archive ones included).
  FsOutcome found = file_system_.FindFirst(resolved.full_name, 0, cursor, entry);
  if (found != FsOutcome::kOk) RaiseFailure(FileOperation::kSearch, found);
  while (found == FsOutcome::kOk) {
    const std::string full_name = directory + entry.name;
    // A channel's name reaches the match when it names the same entries ("GAME .NES" is
    // GAME.NES), whatever padding blanks it was typed with.
    const std::string match = WithEntryNames(full_name);
    for (const auto& [number, channel] : channels_) {
      if (WithEntryNames(channel->full_name) == match) RaiseRunTimeError(error::kFileAlreadyOpen);
    }
    const FsOutcome deleted = file_system_.Delete(full_name);
    if (deleted != FsOutcome::kOk) RaiseFailure(FileOperation::kDelete, deleted);
    found = file_system_.FindNext(cursor, entry);
    if (IsDeviceFault(found)) RaiseFailure(FileOperation::kSearch, found);
  }
}

bool FileChannels::IsOpen(int channel) const { return channels_.contains(channel); }

bool FileChannels::CreatedByOpen(int channel) const {
  auto found = channels_.find(channel);
  return found != channels_.end() && found->second->created.has_value();
}

std::uint64_t FileChannels::Position(int channel) const {
  auto found = channels_.find(channel);
  return found == channels_.end() ? 0 : found->second->position;
}

std::string FileChannels::FullName(int channel) const {
  auto found = channels_.find(channel);
  return found == channels_.end() ? std::string() : found->second->full_name;
}

}  // namespace marvoc

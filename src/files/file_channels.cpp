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
  entry->number = channel;
  entry->mode = mode;
  entry->full_name = resolved.full_name;
  const std::string& full_name = entry->full_name;
  if (mode == ChannelMode::kBinary) {
    OpenBinary(*entry);
  } else {
    const FsOutcome outcome = file_system_.Open(full_name, OpenAccess::kReadOnly, entry->handle);
    if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kOpenInput, outcome);
  }
  channels_.emplace(channel, std::move(entry));
}

void FileChannels::OpenBinary(Channel& entry) {
  const std::string& full_name = entry.full_name;
  FsOutcome outcome = file_system_.Open(full_name, OpenAccess::kReadWrite, entry.handle);
  FileIdentity made;
  bool made_here = false;
  if (outcome == FsOutcome::kFileNotFound) {
    // The file system holds the new file itself, on no disk (file_system.h). A file that
    // appeared since the open looked for it is opened as any existing file: only a file this
    // open made counts as its own.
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
    // A failed open leaves nothing behind: not even the file it made (and only that one).
    if (made_here) file_system_.DeleteCreated(full_name, made);
    RaiseFailure(FileOperation::kOpenBinary, outcome);
  }
  // The file opened is the one made only if no other program put a file of its own under the
  // name in between, which then took the made one's place; while the channel holds it, its
  // identity stays its own.
  FileIdentity opened;
  if (made_here && file_system_.Identify(entry.handle, opened) == FsOutcome::kOk &&
      opened == made) {
    entry.created = made;
  } else if (made_here) {
    file_system_.DeleteCreated(full_name, made);  // it lost its name to the other file
  }
}

FileChannels::Channel& FileChannels::Lookup(int channel, ChannelMode mode) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) RaiseRunTimeError(error::kBadFileNameOrNumber);
  if (found->second->mode != mode) RaiseRunTimeError(error::kBadFileMode);
  return *found->second;
}

void FileChannels::ReadBinary(int channel, std::span<std::uint8_t> buffer) {
  if (channel != hot_->number || hot_ == &idle_) {
    // A failed lookup leaves the hot channel as it was: one still open (every close forgets it).
    Channel& found = Lookup(channel, ChannelMode::kBinary);
    hot_ = &found;
  }
  Channel& open = *hot_;
  if (buffer.empty()) return;
  ReadAhead& ahead = open.ahead;
  if (!ahead.Answers(open.position) ||
      (ahead.From(open.position).size() < buffer.size() && !ahead.reaches_end())) {
    if (buffer.size() > ReadAhead::kCapacity) {
      // Larger than the read-ahead: straight into the caller's buffer.
      ahead.Drop();
      std::size_t got = 0;
      const FsOutcome outcome = file_system_.ReadAt(open.handle, open.position, buffer, got);
      if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kRead, outcome);
      got = std::min(got, buffer.size());
      std::memset(buffer.data() + got, 0, buffer.size() - got);
      open.position += got;
      return;
    }
    const FsOutcome outcome = ahead.Fill(file_system_, open.handle, open.position);
    if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kRead, outcome);
  }
  const std::span<const std::uint8_t> held = ahead.From(open.position);
  const std::size_t got = std::min(held.size(), buffer.size());
  std::memcpy(buffer.data(), held.data(), got);
  std::memset(buffer.data() + got, 0, buffer.size() - got);
  open.position += got;
}

void FileChannels::ReadBinary(int channel, std::string& buffer) {
  ReadBinary(channel, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()),
                                              buffer.size()));
}

int FileChannels::NextTextByte(Channel& open) {
  if (!open.more_data) return kEndOfData;
  if (!open.ahead.Answers(open.position)) {
    const FsOutcome outcome = open.ahead.Fill(file_system_, open.handle, open.position);
    if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kRead, outcome);
  }
  const std::span<const std::uint8_t> held = open.ahead.From(open.position);
  if (held.empty() || held.front() == kEndOfText) {
    open.more_data = false;
    return kEndOfData;
  }
  ++open.position;
  return held.front();
}

void FileChannels::ReadLine(int channel, std::string& line) {
  Channel& open = Lookup(channel, ChannelMode::kInput);
  int byte = NextTextByte(open);
  if (byte == kEndOfData) RaiseRunTimeError(error::kInputPastEndOfFile);

  constexpr int kLf = 10;
  constexpr int kCr = 13;
  std::string collected;
  bool after_lf = false;
  for (; byte != kEndOfData; byte = NextTextByte(open)) {
    if (byte == kCr && !after_lf) {
      // The byte after a CR that is no LF starts the next line: it is delivered again.
      if (NextTextByte(open) != kLf && open.more_data) --open.position;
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

void FileChannels::ForgetHotChannel() { hot_ = &idle_; }

void FileChannels::CloseChannels(std::span<const int> channels) {
  ForgetHotChannel();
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

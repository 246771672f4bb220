#include "files/directory_listing.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "file_system/dos_characters.h"
#include "files/outcome_errors.h"
#include "files/resolve_file_name.h"
#include "ports/screen_model.h"

namespace marvoc {
namespace {

constexpr int kEntryWidth = 18;
constexpr std::size_t kNameField = 8;
constexpr std::size_t kExtensionField = 4;
constexpr std::string_view kDirectoryMarker = "<DIR> ";
constexpr std::string_view kNoMarker = "      ";

void AppendField(std::string& out, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  out.append(text);
  out.append(width - text.size(), ' ');
}

// Name field, extension field and kind field of one entry, 18 columns in all, put as one text
// (the same characters as three).
void PutEntry(ConsoleIo& console, const DirectoryEntry& entry) {
  const std::string_view name = entry.name;
  const std::size_t name_end = std::min({name.find('.'), kNameField, name.size()});
  std::string text;
  text.reserve(kEntryWidth);
  AppendField(text, name.substr(0, name_end), kNameField);
  AppendField(text, name.substr(name_end), kExtensionField);
  text.append(entry.attributes == attribute::kDirectory ? kDirectoryMarker : kNoMarker);
  console.PutText(text);
}

// The allocation-unit size kept to 16 bits times the free units, as an unsigned 32-bit
// product shown as a signed 32-bit number.
std::int32_t FreeSpaceFigure(const FreeSpace& space) {
  const std::uint32_t unit =
      (std::uint32_t{space.bytes_per_sector} * std::uint32_t{space.sectors_per_unit}) & 0xFFFFu;
  return static_cast<std::int32_t>(unit * std::uint32_t{space.free_units});
}

}  // namespace

void ChangeDirectory(FileSystem& file_system, std::string_view path) {
  const FsOutcome outcome = file_system.SetCurrentDirectory(path);
  if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kChangeDirectory, outcome);
}

void ListFiles(FileSystem& file_system, ConsoleIo& console, std::string_view pattern) {
  ResolvedName resolved = ResolveFileName(file_system, pattern);
  std::string& full_name = resolved.full_name;
  const char letter = full_name[0];
  const int drive_number = letter - 'A' + 1;

  // The heading names the drive's current directory, asked for again.
  std::string directory;
  if (FsOutcome outcome = file_system.GetCurrentDirectory(drive_number, directory);
      outcome != FsOutcome::kOk) {
    RaiseFailure(FileOperation::kDriveQuery, outcome);
  }
  console.PutText(std::string{letter, ':', '\\'} + directory);
  console.EndLine();

  if (IsSeparator(full_name.back())) full_name += "*.*";
  FindCursor cursor;
  DirectoryEntry entry;
  FsOutcome found = file_system.FindFirst(full_name, attribute::kDirectory, cursor, entry);
  if (found != FsOutcome::kOk) RaiseFailure(FileOperation::kSearch, found);
  // A failing find next ends the entries like the end of the directory.
  for (; found == FsOutcome::kOk; found = file_system.FindNext(cursor, entry)) {
    PutEntry(console, entry);
    if (console.CurrentColumn() - 1 + kEntryWidth >= ScreenModel::kColumns) console.EndLine();
  }
  console.EndLine();

  FreeSpace space;
  if (FsOutcome outcome = file_system.GetFreeSpace(drive_number, space);
      outcome != FsOutcome::kOk) {
    RaiseFailure(FileOperation::kDriveQuery, outcome);
  }
  console.PrintNumber(FreeSpaceFigure(space), false);
  console.PutText("Bytes free");
  console.EndLine();
}

}  // namespace marvoc

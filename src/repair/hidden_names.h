#pragma once
// The names of the files the writer makes beside an image before they take its place. Each
// starts with a dot (hidden from listings) and ends in ".marvoc-KIND-PID", never in ".nes",
// so that no scan takes one for an image, whatever was left behind by a run that was killed:
//   new      the image's new content, until it is renamed over the image;
//   old      the old content kept beside the image with --no-backup, until the new one is
//            verified;
//   restore  the old content on its way back over an image that failed its check;
//   copy     a backup copy in the backup folder, until it is complete and takes its own name.
// A later run names each leftover it finds in a folder it works in and leaves it alone.

#include <optional>
#include <string>
#include <string_view>

namespace marvoc::repair {

enum class HiddenKind { kNew, kOld, kRestore, kCopy };

// The hidden name for `name` (a file name, no slash) in this process. Long names are cut so
// that the whole stays within a folder entry's 255 bytes.
std::string HiddenName(std::string_view name, HiddenKind kind);

struct Leftover {
  HiddenKind kind;
  std::string image_name;  // the name it was made for (possibly cut short)
};

// What a folder entry named `entry` is, when it is one of the names above (of any process).
std::optional<Leftover> ParseHiddenName(std::string_view entry);

// The one-line explanation of a leftover at `path`, for standard error (no newline).
std::string LeftoverLine(const std::string& path, const Leftover& leftover);

}  // namespace marvoc::repair

#pragma once
// The type of a file, as the walk learns it from a directory entry or a status, so that a
// file known not to be a regular one is refused without being opened.

namespace marvoc::info {

enum class FileType {
  kUnknown,  // not learnt yet (a link, an entry without a type)
  kRegular,
  kDirectory,
  kFifo,
  kCharacterDevice,
  kBlockDevice,
  kSocket,
  kOther,
};

// From a status's st_mode.
FileType TypeOfMode(unsigned mode);
// From a directory entry's d_type; a link or DT_UNKNOWN gives kUnknown.
FileType TypeOfEntry(unsigned char d_type);

}  // namespace marvoc::info

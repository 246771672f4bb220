#pragma once
// Replaces the 16 header bytes of one image file so that at every moment the file is, byte
// for byte, either the old one or the new one, and the old one is kept until the new one has
// been read back:
//   1. the old file is copied (a copy: a hard link would make the image a file with other
//      links) into the backup folder under a hidden name, synced, given its own name there
//      (never over another file) and its folder synced; with no backup folder the copy stays
//      hidden beside the image;
//   2. the new content (the new header, then every other byte of the old file) goes into a
//      new hidden file in the image's folder, made with O_EXCL and given the old file's owner,
//      group, mode and extended attributes where the file system allows, and synced;
//   3. the new file is renamed over the image and the folder synced;
//   4. the image is read back: a data digest other than the old one, or a header other than
//      the intended one, puts the copy back the same way (new file, rename) and says so.
// The modification time becomes the time of the change. Nothing but the header changes: the
// file is not moved, trimmed or padded. Every failure before step 3 removes what the writer
// made and leaves the image as it was.

#include <functional>
#include <optional>
#include <string>

#include "cartridge/header_fields.h"
#include "info/hash_context.h"

namespace marvoc::repair {

struct HeaderChange {
  std::string path;        // the image's host path
  HeaderBytes old_header;  // as the plan read it: an image that has changed since is left alone
  HeaderBytes new_header;
  // The SHA-1 of the whole file as the plan read it, when known: a file whose bytes are no
  // longer those (another program wrote to it since) is left alone.
  std::optional<info::Sha1Value> old_sha1;
};

struct BackupPlace {
  int folder_fd = -1;         // the backup folder, open; -1 keeps a hidden copy beside the image
  std::string folder_path;    // the same folder, for what is said
  std::string relative_path;  // the copy's path inside it, folders made as needed
};

enum class ReplaceResult {
  kReplaced,     // the new header is on disk and verified
  kRefused,      // nothing was done: the reason says why
  kNotWritten,   // a step failed; what was made is removed and the image is as it was
  kRestored,     // the check after the rename failed and the old file is back
  kNotRestored,  // the check failed and so did putting the old file back: the backup holds it
};

struct ReplaceOutcome {
  ReplaceResult result = ReplaceResult::kRefused;
  std::string reason;       // for all but kReplaced
  std::string backup_path;  // where the old file is kept (empty once a hidden copy is dropped)
};

// For tests: called right after the rename, before the image is read back.
struct ReplaceHooks {
  std::function<void(const std::string& path)> after_rename;
};

ReplaceOutcome ReplaceHeader(const HeaderChange& change, const BackupPlace& backup,
                             const ReplaceHooks& hooks = {});

}  // namespace marvoc::repair

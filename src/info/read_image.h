#pragma once
// Reads one host file as an iNES image: its header's facts and its digests, in one pass
// through `buffer` (the caller's, so that memory stays bounded by the buffers in use).
//
// Only a regular file is read. A FIFO, socket or device the walk already knows for one is
// refused without being opened; otherwise the open is non-blocking (a FIFO swapped in
// meanwhile is seen by the one fstat after it and refused without a read). Each refusal names
// its cause: a missing file, a symbolic link whose target is missing, a permission refusal, a
// directory, a FIFO or device, a file that changed size while it was read; "not an iNES
// image" is kept for a file read that is shorter than the 16-byte header or does not start
// with "NES" and 26 (the reason gives its first bytes).

#include <cstdint>
#include <span>
#include <string>

#include "info/image_report.h"
#include "info/path_walk.h"

namespace marvoc::info {

inline constexpr std::string_view kNotAnImage = "not an iNES image";

struct ReadOptions {
  ExtraDigests extra;
  FileType known_type = FileType::kUnknown;  // what the walk learnt of the file on its way
};

ImageReport ReadImage(const std::string& path, std::span<std::uint8_t> buffer,
                      const ReadOptions& options = {});

// Why a file whose first bytes are `start` (all of them, when fewer than 16) is not an iNES
// image: too short for the header, or a magic that is not "NES" and 26; empty when it may be.
std::string HeaderRefusal(std::span<const std::uint8_t> start);

// Where the sections of an image with these header facts lie, for its hasher: the ROM after
// the header and any trainer, then the program and video ROM the header declares.
SectionBounds SectionsOf(const HeaderFacts& facts);

}  // namespace marvoc::info

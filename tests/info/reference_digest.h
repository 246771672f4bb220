#pragma once
// The reference the --info digest tests and the fuzz target check against: a range's CRC32
// (zlib's) and SHA-1 taken over its bytes in one go.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "info/image_hasher.h"
#include "info/hash_context.h"

namespace marvoc::info::testing {

inline std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The digest of one range, taken in one go: what the split feed must agree with.
inline Digest Whole(std::string_view bytes) {
  Digest digest;
  digest.crc32 = static_cast<std::uint32_t>(crc32_z(0, Bytes(bytes).data(), bytes.size()));
  Sha1Context sha1;
  sha1.Update(Bytes(bytes));
  digest.sha1 = sha1.Finish();
  return digest;
}

// The `length` bytes from `from`, cut short where `bytes` ends.
inline std::string_view Range(std::string_view bytes, std::uint64_t from, std::uint64_t length) {
  if (from >= bytes.size()) return {};
  return bytes.substr(from, std::min<std::uint64_t>(length, bytes.size() - from));
}

}  // namespace marvoc::info::testing

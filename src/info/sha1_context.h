#pragma once
// SHA-1 through Nettle: one running digest that can be copied midway (the digest of a prefix,
// while the whole goes on) and finished once. Nettle rather than libcrypto: the same speed
// (both use the CPU's SHA instructions), but a library small enough that loading it adds
// nothing noticeable to the start of every dialogue run, which links it too.

#include <nettle/sha1.h>

#include <array>
#include <cstdint>
#include <span>

namespace marvoc::info {

using Sha1Value = std::array<std::uint8_t, 20>;

class Sha1Context {
 public:
  Sha1Context() { sha1_init(&context_); }

  void Update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) sha1_update(&context_, bytes.size(), bytes.data());
  }
  // The digest of everything given so far; the context starts afresh afterwards.
  Sha1Value Finish() {
    Sha1Value value{};
    sha1_digest(&context_, value.size(), value.data());
    return value;
  }

 private:
  sha1_ctx context_;
};

}  // namespace marvoc::info

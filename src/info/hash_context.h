#pragma once
// The running digests of --info through Nettle: SHA-1 always, MD5 and SHA-256 on request. Each
// can be copied midway (the digest of a prefix, while the whole goes on) and finished once.
// Nettle rather than libcrypto: the same speed (both use the CPU's SHA instructions), but a
// library small enough that loading it adds nothing noticeable to the start of every dialogue
// run, which links it too.

#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace marvoc::info {

// One Nettle hash: its context type, its digest size and its three functions.
template <typename Context, std::size_t kSize, void (*kInit)(Context*),
          void (*kUpdate)(Context*, std::size_t, const std::uint8_t*),
          void (*kDigest)(Context*, std::size_t, std::uint8_t*)>
class HashContext {
 public:
  using Value = std::array<std::uint8_t, kSize>;

  HashContext() { kInit(&context_); }

  void Update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) kUpdate(&context_, bytes.size(), bytes.data());
  }
  // The digest of everything given so far; the context starts afresh afterwards.
  Value Finish() {
    Value value{};
    kDigest(&context_, value.size(), value.data());
    return value;
  }

 private:
  Context context_;
};

using Sha1Context = HashContext<sha1_ctx, SHA1_DIGEST_SIZE, sha1_init, sha1_update, sha1_digest>;
using Md5Context = HashContext<md5_ctx, MD5_DIGEST_SIZE, md5_init, md5_update, md5_digest>;
using Sha256Context =
    HashContext<sha256_ctx, SHA256_DIGEST_SIZE, sha256_init, sha256_update, sha256_digest>;

using Sha1Value = Sha1Context::Value;
using Md5Value = Md5Context::Value;
using Sha256Value = Sha256Context::Value;

}  // namespace marvoc::info

#pragma once
// SHA-1 through OpenSSL's EVP interface, owned: one running digest that can be copied midway
// (the digest of a prefix, while the whole goes on) and finished once.

#include <array>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;

namespace marvoc::info {

using Sha1Value = std::array<std::uint8_t, 20>;

class Sha1Context {
 public:
  Sha1Context();
  ~Sha1Context();
  Sha1Context(const Sha1Context& other);
  Sha1Context& operator=(const Sha1Context&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  // The digest of everything given so far; the context takes no more bytes afterwards.
  Sha1Value Finish();

 private:
  evp_md_ctx_st* context_;
};

}  // namespace marvoc::info

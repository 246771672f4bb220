/*
 * Wraps one OpenSSL EVP digest context per object, from construction to destruction. Update feeds
 * it, a copy clones the state reached so far, so a prefix can be finished while the original goes
 * on, and Finish writes out the 20 bytes.
 */
#include "info/sha1_context.h"

#include <openssl/evp.h>

#include <new>

namespace marvoc::info {
namespace {

// Fetched once: an explicit fetch spares every file OpenSSL's implicit look-up of the algorithm.
const EVP_MD* Sha1() {
  static EVP_MD* const kSha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  if (kSha1 == nullptr) throw std::bad_alloc();
  return kSha1;
}

}  // namespace

Sha1Context::Sha1Context() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, Sha1(), nullptr) != 1) {
    // Freeing null does nothing, so this serves both failures; no destructor runs after a throwing
    // constructor.
    EVP_MD_CTX_free(context_);
    throw std::bad_alloc();
  }
}

Sha1Context::~Sha1Context() { EVP_MD_CTX_free(context_); }

Sha1Context::Sha1Context(const Sha1Context& other) : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_MD_CTX_copy_ex(context_, other.context_) != 1) {
    EVP_MD_CTX_free(context_);
    throw std::bad_alloc();
  }
}

void Sha1Context::Update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

Sha1Value Sha1Context::Finish() {
  Sha1Value value{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_, value.data(), &length);
  return value;
}

}  // namespace marvoc::info

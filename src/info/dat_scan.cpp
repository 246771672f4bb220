/*
 * Reads an image, matches it, and stores the findings in its report. ReadAndMatch does this for a
 * file and MatchMember for an archive member already read. Both give an input refused as no image
 * a second chance as headerless data, and replace the report only if an entry matches. MatchImage
 * calls the rehash lambdas before it returns, so they may borrow the path and buffer, which the
 * re-read overwrites.
 */
#include "info/dat_scan.h"

#include "info/archive_images.h"
#include "info/dat_match.h"
#include "info/dat_rehash.h"
#include "info/read_image.h"

namespace marvoc::info {
namespace {

// A file the first read refused: matched as headerless data when a database knows its bytes
// taken whole, else left as the error it is.
void TryHeaderless(ImageReport& report, const dat::DatSet& set, std::span<std::uint8_t> buffer,
                   ExtraDigests extra) {
  const std::optional<WholeFile> whole = DigestWholeFile(report.path, buffer, extra);
  if (!whole) return;
  ImageKeys keys;
  keys.headerless = true;
  keys.file_size = whole->size;
  // With no header or trainer to leave out, the three keys are the same digest.
  keys.file = keys.data = keys.rom = whole->digest;
  const std::string& path = report.path;
  DatFindings findings = MatchImage(set, keys, [&](const HeaderBytes& header) {
    // Offset 0, because the data starts at the file's first byte.
    return Sha1WithHeader(path, 0, header, buffer);
  });
  if (findings.matches.empty()) return;
  ImageReport headerless;
  // The path is moved out only here, after the last use of the reference to it and once a match is
  // certain; the returns above leave the report as it was.
  headerless.path = std::move(report.path);
  headerless.file_size = whole->size;
  headerless.headerless = true;
  headerless.digests.file = headerless.digests.data = headerless.digests.rom = whole->digest;
  headerless.facts = HeaderFacts{};
  headerless.digests.md5 = headerless.digests.data_md5 = whole->md5;
  headerless.digests.sha256 = headerless.digests.data_sha256 = whole->sha256;
  headerless.dat = std::move(findings);
  report = std::move(headerless);
}

}  // namespace

ImageReport ReadAndMatch(const std::string& path, const dat::DatSet& set,
                         std::span<std::uint8_t> buffer, const ReadOptions& options) {
  ImageReport report = ReadImage(path, buffer, options);
  if (!report.ok()) {
    // Only a file that was read and is no iNES image may be headerless data.
    if (report.error.starts_with(kNotAnImage)) TryHeaderless(report, set, buffer, options.extra);
    return report;
  }
  const ImageKeys keys = KeysOf(report);
  report.dat = MatchImage(set, keys, [&](const HeaderBytes& header) {
    // The file's own header is skipped, and the database's header takes its place in the digest.
    return Sha1WithHeader(path, kHeaderSize, header, buffer);
  });
  return report;
}

void MatchMember(ImageReport& report, const dat::DatSet& set, std::span<std::uint8_t> buffer) {
  if (!report.member) return;
  const std::string& path = report.path;
  const std::size_t index = report.member->index;
  if (report.ok()) {
    report.dat = MatchImage(set, KeysOf(report), [&](const HeaderBytes& header) {
      return MemberSha1WithHeader(path, index, kHeaderSize, header, buffer);
    });
    return;
  }
  // A member refused as an image and digested whole: headerless data a database may know.
  if (!report.member->whole || !report.error.starts_with(kNotAnImage)) return;
  // Copied because the member is moved and its whole digest reset below, while the value is still
  // needed for the new report.
  const Digest whole = *report.member->whole;
  ImageKeys keys;
  keys.headerless = true;
  keys.file_size = report.file_size;
  keys.file = keys.data = keys.rom = whole;
  DatFindings findings = MatchImage(set, keys, [&](const HeaderBytes& header) {
    return MemberSha1WithHeader(path, index, 0, header, buffer);
  });
  if (findings.matches.empty()) return;
  ImageReport headerless;
  headerless.path = std::move(report.path);
  headerless.member = std::move(report.member);
  headerless.member->whole.reset();
  headerless.file_size = keys.file_size;
  headerless.headerless = true;
  headerless.digests.file = headerless.digests.data = headerless.digests.rom = whole;
  headerless.dat = std::move(findings);
  report = std::move(headerless);
}

}  // namespace marvoc::info

/*
 * Looks one image's keys up in the database set and turns the entries found into a verdict on its
 * header. MatchImage drives a Matcher, which appends matches and then opinions to the DatFindings
 * it is given, and Conclude reduces the opinions to one verdict and the bytes they agree on. The
 * order matters: an entry keeps the kind that found it first, pair opinions look back at the
 * whole-file matches, and Conclude reads the finished opinions. A headerless image skips opinions
 * and verdict and gets only expected bytes.
 */
#include "info/dat_match.h"

#include <algorithm>

#include "cartridge/ines_layout.h"
#include "runtime/hex_text.h"

namespace marvoc::info {
namespace {

using dat::DatEntry;
using dat::EntryRef;
using dat::KeyKind;

bool SameRef(EntryRef a, EntryRef b) { return a.database == b.database && a.entry == b.entry; }

bool IsNes2Form(const HeaderBytes& bytes) {
  return (bytes[7] & ines::kFormatBits) == ines::kNes2FormatValue;
}

// What an iNES 1.0 header's bytes 4-7 say, as facts to compare a file's header with.
dat::CartridgeFacts InesFacts(const HeaderBytes& b) {
  dat::CartridgeFacts f;
  // Byte 6 holds the mapper's low four bits in its upper half and byte 7 the next four in place:
  // 0x41 and 0x10 give 0x04 | 0x10, mapper 20.
  f.mapper = (b[6] >> 4) | (b[7] & 0xF0);
  f.prg_rom_size = b[4] * ines::kProgramBankSize;
  f.chr_rom_size = b[5] * ines::kVideoBankSize;
  // A count of zero CHR ROM banks stands for CHR RAM, taken here as one bank.
  f.chr_ram_size = f.chr_rom_size == 0 ? ines::kVideoBankSize : 0;
  f.mirroring_bit3 = (b[6] & 0x08) != 0;
  f.mirroring_bit0 = (b[6] & 0x01) != 0;
  f.battery = (b[6] & ines::kBatteryBit) != 0;
  f.trainer = (b[6] & ines::kTrainerBit) != 0;
  f.console_type = b[7] & 0x03;
  return f;
}

// Sets the expected bytes an opinion gives from a database's facts.
void ExpectFacts(HeaderOpinion& opinion, const dat::CartridgeFacts& facts) {
  opinion.expected_nes2 = dat::EncodeNes2(facts);
  dat::InesEncoding ines = dat::EncodeInes(facts);
  opinion.expected_ines = ines.bytes;
  opinion.ines_refusal = std::move(ines.refusal);
}

// A header attribute's opinion: right when the file's 16 bytes are the attribute's.
HeaderOpinion AttributeOpinion(EntryRef ref, const HeaderBytes& attribute, const ImageKeys& keys) {
  HeaderOpinion opinion;
  opinion.ref = ref;
  opinion.source = VerdictSource::kHeaderAttribute;
  dat::CartridgeFacts facts;
  if (IsNes2Form(attribute)) {
    facts = dat::DecodeNes2(attribute);
    ExpectFacts(opinion, facts);
    // Replaces the header re-encoded from the facts with the attribute's own bytes, so this must
    // follow ExpectFacts. The iNES form stays the one encoded from the facts.
    opinion.expected_nes2 = attribute;
  } else {
    facts = InesFacts(attribute);
    // An iNES attribute gives no NES 2.0 bytes; its facts serve only the field comparison below.
    opinion.expected_ines = attribute;
  }
  // The verdict rests on all 16 bytes, not on the decoded fields.
  if (attribute == keys.header) {
    opinion.verdict = HeaderVerdict::kRight;
    return opinion;
  }
  opinion.verdict = HeaderVerdict::kDiffers;
  opinion.differences = dat::CompareHeader(keys.header, keys.form, facts);
  // The bytes differ, yet the fields compared may all agree. The two headers are then reported
  // whole as one difference, so a differing attribute never comes without one.
  if (opinion.differences.empty()) {
    opinion.differences.push_back({"header", HexText({keys.header.data(), kHeaderSize}, true),
                                   HexText({attribute.data(), kHeaderSize}, true)});
  }
  return opinion;
}

// Here the field comparison alone decides, unlike AttributeOpinion: the expected bytes are given
// but not compared with the file's header.
HeaderOpinion FactsOpinion(EntryRef ref, const dat::CartridgeFacts& facts, const ImageKeys& keys) {
  HeaderOpinion opinion;
  opinion.ref = ref;
  opinion.source = VerdictSource::kNes20Db;
  ExpectFacts(opinion, facts);
  opinion.differences = dat::CompareHeader(keys.header, keys.form, facts);
  opinion.verdict = opinion.differences.empty() ? HeaderVerdict::kRight : HeaderVerdict::kDiffers;
  return opinion;
}

// The opinions' verdict and the bytes they agree on.
void Conclude(DatFindings& findings) {
  // Leaves the verdict unknown. Going on would reach the choice below with no differing opinion
  // and call the header right.
  if (findings.opinions.empty()) return;
  bool any_right = false;
  bool any_differs = false;
  std::optional<HeaderBytes> nes2;
  std::optional<HeaderBytes> ines;
  bool nes2_agree = true;
  bool ines_agree = true;
  for (const HeaderOpinion& opinion : findings.opinions) {
    any_right = any_right || opinion.verdict == HeaderVerdict::kRight;
    any_differs = any_differs || opinion.verdict == HeaderVerdict::kDiffers;
    if (opinion.expected_nes2) {
      // Comparing with the last bytes seen is enough, because the flag is never set back: A, A, B,
      // B fails at the third opinion.
      if (nes2 && *nes2 != *opinion.expected_nes2) nes2_agree = false;
      nes2 = opinion.expected_nes2;
    }
    if (opinion.expected_ines) {
      if (ines && *ines != *opinion.expected_ines) ines_agree = false;
      ines = opinion.expected_ines;
    }
    if (findings.differences.empty()) findings.differences = opinion.differences;
  }
  // One differing opinion outweighs any number of right ones: right, right, differs gives differs,
  // with entries_disagree set.
  findings.verdict = any_differs ? HeaderVerdict::kDiffers : HeaderVerdict::kRight;
  findings.entries_disagree = (any_right && any_differs) || !nes2_agree || !ines_agree;
  // The two forms are judged apart, so a conflict over the NES 2.0 bytes does not hold back agreed
  // iNES bytes.
  if (nes2_agree) findings.expected_nes2 = nes2;
  if (ines_agree) findings.expected_ines = ines;
}

// Keeps references only: the set, the keys and the findings must outlive it.
class Matcher {
 public:
  Matcher(const dat::DatSet& set, const ImageKeys& keys, DatFindings& findings)
      : set_(set), keys_(keys), findings_(findings) {}

  // Lists an entry once, under the first kind that found it; a later find by another key is
  // dropped.
  void Add(EntryRef ref, MatchKind kind) {
    for (const DatMatch& match : findings_.matches) {
      if (SameRef(match.ref, ref)) return;
    }
    const DatEntry& entry = set_.entry(ref);
    findings_.matches.push_back(DatMatch{ref, kind, set_.databases[ref.database].path, entry.game,
                                         entry.rom_name, entry.status});
  }

  void FindKey(KeyKind key, std::uint64_t size, const Digest& digest, MatchKind by_sha1,
               MatchKind by_crc) {
    for (const EntryRef ref : set_.Find(key, size, digest.crc32, digest.sha1)) {
      Add(ref, set_.entry(ref).sha1 ? by_sha1 : by_crc);
    }
  }

  // True only for an entry listed under a whole-file kind. Add keeps the first kind, so the
  // whole-file lookup has to run before the others.
  bool MatchedWhole(EntryRef ref) const {
    return std::any_of(findings_.matches.begin(), findings_.matches.end(),
                       [ref](const DatMatch& m) {
                         return SameRef(m.ref, ref) &&
                                (m.kind == MatchKind::kFileSha1 || m.kind == MatchKind::kFileCrc);
                       });
  }

  void Opinions() {
    for (const DatMatch& match : std::vector<DatMatch>(findings_.matches)) {
      const DatEntry& entry = set_.entry(match.ref);
      switch (match.kind) {
        case MatchKind::kFileSha1:
        case MatchKind::kFileCrc:
        case MatchKind::kHeaderAttributeSha1:
        case MatchKind::kHeaderAttributeCrc:
          // An entry without a header attribute still counts as a match but gives no opinion.
          if (entry.header) {
            findings_.opinions.push_back(AttributeOpinion(match.ref, *entry.header, keys_));
          }
          break;
        case MatchKind::kRomSha1:
        case MatchKind::kRomCrc:
          if (entry.facts)
            findings_.opinions.push_back(FactsOpinion(match.ref, *entry.facts, keys_));
          break;
        case MatchKind::kDataSha1:
        case MatchKind::kDataCrc:
          if (entry.partner) {
            // The partner is an entry number within the same database, so the match's database
            // completes the reference.
            const EntryRef partner{match.ref.database, *entry.partner};
            HeaderOpinion pair;
            pair.ref = partner;
            pair.source = VerdictSource::kPair;
            // The data is known, so the partner decides on the header: if data entry 5 has partner
            // 9, the header is right when 9 was matched by the whole file and differs otherwise. A
            // partner found through its header attribute counts as differing.
            pair.verdict = MatchedWhole(partner) ? HeaderVerdict::kRight : HeaderVerdict::kDiffers;
            findings_.opinions.push_back(std::move(pair));
          }
          break;
      }
    }
  }

  // For a file without a header: the bytes the databases would give it, for information.
  void ExpectedWithoutHeader() {
    // The first match with facts or a header attribute decides; later ones are not compared with
    // it, and the verdict is not touched.
    for (const DatMatch& match : findings_.matches) {
      const DatEntry& entry = set_.entry(match.ref);
      HeaderOpinion opinion;
      if (entry.facts) {
        ExpectFacts(opinion, *entry.facts);
      } else if (entry.header) {
        // The verdict and differences in this opinion compare against a header the file does not
        // have, so only the expected bytes are taken from it below.
        opinion = AttributeOpinion(match.ref, *entry.header, keys_);
      } else {
        continue;
      }
      findings_.expected_nes2 = opinion.expected_nes2;
      findings_.expected_ines = opinion.expected_ines;
      return;
    }
  }

 private:
  const dat::DatSet& set_;
  const ImageKeys& keys_;
  DatFindings& findings_;
};

}  // namespace

std::string_view VerdictName(HeaderVerdict verdict) {
  switch (verdict) {
    case HeaderVerdict::kRight:
      return "right";
    case HeaderVerdict::kDiffers:
      return "differs";
    case HeaderVerdict::kUnknown:
      break;
  }
  return "unknown";
}

std::string_view MatchKindName(MatchKind kind) {
  switch (kind) {
    case MatchKind::kFileSha1:
      return "file sha1";
    case MatchKind::kFileCrc:
      return "file crc32";
    case MatchKind::kDataSha1:
      return "data sha1";
    case MatchKind::kDataCrc:
      return "data crc32";
    case MatchKind::kRomSha1:
      return "rom sha1";
    case MatchKind::kRomCrc:
      return "rom crc32";
    case MatchKind::kHeaderAttributeSha1:
      return "header attribute + data sha1";
    case MatchKind::kHeaderAttributeCrc:
      break;
  }
  // There is no default case, so a kind added to the enum without a case above would come out
  // under this name.
  return "header attribute + data crc32";
}

std::string_view VerdictSourceName(VerdictSource source) {
  switch (source) {
    case VerdictSource::kHeaderAttribute:
      return "header attribute";
    case VerdictSource::kNes20Db:
      return "nes20db";
    case VerdictSource::kPair:
      break;
  }
  return "pair";
}

ImageKeys KeysOf(const ImageReport& report) {
  ImageKeys keys;
  keys.file_size = report.file_size;
  keys.header = report.facts.bytes;
  switch (report.facts.format) {
    case HeaderFormat::kNes2:
      keys.form = dat::HeaderForm::kNes2;
      break;
    case HeaderFormat::kInes:
      keys.form = dat::HeaderForm::kInes;
      break;
    case HeaderFormat::kArchaic:
      keys.form = dat::HeaderForm::kArchaic;
      break;
  }
  keys.headerless = report.headerless;
  keys.trainer = report.facts.trainer;
  keys.file = report.digests.file;
  keys.data = report.digests.data;
  keys.rom = report.digests.rom;
  return keys;
}

DatFindings MatchImage(const dat::DatSet& set, const ImageKeys& keys, const Rehash& rehash) {
  DatFindings findings;
  Matcher matcher(set, keys, findings);
  if (!keys.headerless) {
    matcher.FindKey(KeyKind::kWholeFile, keys.file_size, keys.file, MatchKind::kFileSha1,
                    MatchKind::kFileCrc);
  }
  // The sizes are unsigned: without this return the subtraction below would wrap round to a huge
  // data size.
  if (!keys.headerless && keys.file_size < kHeaderSize) return findings;
  const std::uint64_t data_size = keys.headerless ? keys.file_size : keys.file_size - kHeaderSize;
  // Only the ROM key leaves the trainer out: a file of 41488 bytes with a 512-byte trainer has
  // 41472 bytes of data and 40960 of ROM.
  const std::uint64_t trainer = !keys.headerless && keys.trainer ? ines::kTrainerSize : 0;
  matcher.FindKey(KeyKind::kData, data_size, keys.data, MatchKind::kDataSha1, MatchKind::kDataCrc);
  // The header may claim a trainer in a file too short to hold one; the ROM lookup is then
  // skipped, as its size would wrap.
  if (data_size >= trainer) {
    matcher.FindKey(KeyKind::kRom, data_size - trainer, keys.rom, MatchKind::kRomSha1,
                    MatchKind::kRomCrc);
  }
  // Results of re-reads by header attribute. A failed read is kept as an empty value, so it is not
  // tried again for the same header.
  std::vector<std::pair<HeaderBytes, std::optional<Sha1Value>>> rehashed;
  // The loop reads entry.header without testing it, so this index must return only entries that
  // have the attribute.
  for (const EntryRef ref : set.index.FindByDataCrc(data_size, keys.data.crc32)) {
    const DatEntry& entry = set.entry(ref);
    // Where the attribute is the file's own header, the whole-file key has decided already.
    if (!keys.headerless && *entry.header == keys.header) continue;
    if (entry.sha1) {
      // Entries that share a header attribute share the one re-read it needs.
      auto known = std::find_if(rehashed.begin(), rehashed.end(),
                                [&entry](const auto& done) { return done.first == *entry.header; });
      if (known == rehashed.end()) {
        // An empty rehash function counts as a failed read.
        rehashed.emplace_back(*entry.header, rehash ? rehash(*entry.header) : std::nullopt);
        // Adding an element can move the vector's storage, so the iterator is taken afresh.
        known = rehashed.end() - 1;
      }
      const std::optional<Sha1Value>& sha1 = known->second;
      // An equal CRC32 is not enough where the entry has a SHA-1: without a computed one that
      // agrees, the entry is no match.
      if (!sha1 || *sha1 != *entry.sha1) continue;
      matcher.Add(ref, MatchKind::kHeaderAttributeSha1);
    } else {
      matcher.Add(ref, MatchKind::kHeaderAttributeCrc);
    }
  }
  if (keys.headerless) {
    matcher.ExpectedWithoutHeader();
  } else {
    // Runs after the last lookup, since it goes through the finished match list.
    matcher.Opinions();
    Conclude(findings);
  }
  return findings;
}

}  // namespace marvoc::info

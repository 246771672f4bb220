// Loading ROM databases: a generated clrmamepro DAT of 14,000 ROM entries (7,000 games, each a
// headered .nes and its headerless .unh, about 3.3 MB) and a generated NES 2.0 database of
// 10,000 games (about 7 MB), each parsed and indexed on one core, best of `runs`. Prints
// figures; passes or fails nothing (bench_dat.sh runs it, and measures the scan).
// usage: dat_load_bench [runs]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dat/dat_index.h"
#include "dat/database_reader.h"

namespace {

std::string Hex(std::mt19937_64& random, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int i = 0; i < digits; ++i) hex += kDigits[random() & 15];
  return hex;
}

std::string ClrmameproDat(int games) {
  std::mt19937_64 random(24);
  std::string dat =
      "clrmamepro (\n\tname \"Nintendo - Nintendo Entertainment System\"\n\tdescription "
      "\"Nintendo - Nintendo Entertainment System\"\n\tversion 20260101-000000\n)\n\n";
  for (int i = 0; i < games; ++i) {
    const std::string name =
        "Generated Game Number " + std::to_string(i) + " - The Subtitle (USA) (Rev 1)";
    const std::uint64_t size = 16384u << (random() % 6);
    dat += "game (\n\tname \"" + name + "\"\n\tdescription \"" + name +
           "\"\n\tregion \"USA\"\n";
    dat += "\trom ( name \"" + name + ".nes\" size " + std::to_string(size + 16) + " crc " +
           Hex(random, 8) + " md5 " + Hex(random, 32) + " sha1 " + Hex(random, 40) + " )\n";
    dat += "\trom ( name \"" + name + ".unh\" size " + std::to_string(size) + " crc " +
           Hex(random, 8) + " md5 " + Hex(random, 32) + " sha1 " + Hex(random, 40) +
           " flags verified )\n)\n\n";
  }
  return dat;
}

std::string Nes20Db(int games) {
  std::mt19937_64 random(20);
  std::string db = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nes20db date=\"2026-01-01\">\n";
  for (int i = 0; i < games; ++i) {
    const std::uint64_t prg = 16384u << (random() % 6);
    const std::uint64_t chr = 8192u << (random() % 5);
    db += "<!-- Licensed North America\\Generated Game Number " + std::to_string(i) +
          " - The Subtitle (USA) (Rev 1).nes -->\n<game>\n";
    db += "\t<trainer size=\"512\" crc32=\"" + Hex(random, 8) + "\" sha1=\"" + Hex(random, 40) +
          "\" sum16=\"" + Hex(random, 4) + "\"/>\n";
    db += "\t<prgrom size=\"" + std::to_string(prg) + "\" crc32=\"" + Hex(random, 8) +
          "\" sha1=\"" + Hex(random, 40) + "\" sum16=\"" + Hex(random, 4) + "\"/>\n";
    db += "\t<chrrom size=\"" + std::to_string(chr) + "\" crc32=\"" + Hex(random, 8) +
          "\" sha1=\"" + Hex(random, 40) + "\" sum16=\"" + Hex(random, 4) + "\"/>\n";
    db += "\t<rom size=\"" + std::to_string(prg + chr) + "\" crc32=\"" + Hex(random, 8) +
          "\" sha1=\"" + Hex(random, 40) + "\"/>\n";
    db += "\t<prgram size=\"8192\"/>\n\t<prgnvram size=\"8192\"/>\n";
    db += "\t<pcb mapper=\"" + std::to_string(random() % 300) +
          "\" submapper=\"0\" mirroring=\"V\" battery=\"" + std::to_string(random() % 2) +
          "\"/>\n\t<console type=\"0\" region=\"0\"/>\n\t<expansion type=\"1\"/>\n</game>\n";
  }
  return db + "</nes20db>\n";
}

// Best time of `runs` parses and indexes of `text`, in milliseconds.
double BestLoad(const std::string& text, int runs, std::size_t& entries) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    marvoc::dat::DatSet set;
    marvoc::dat::ParseOutcome outcome = marvoc::dat::ParseDatabase(text);
    if (!outcome.ok()) {
      std::fprintf(stderr, "generated database refused: %s\n",
                   marvoc::dat::DescribeError(*outcome.error).c_str());
      std::exit(1);
    }
    set.databases.push_back(std::move(outcome.database));
    set.index.Build(set.databases);
    const auto end = std::chrono::steady_clock::now();
    entries = set.databases[0].entries.size();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::size_t entries = 0;
  {
    const std::string clrmamepro = ClrmameproDat(7000);
    const double ms = BestLoad(clrmamepro, runs, entries);
    std::printf("clrmamepro DAT: %zu entries, %.1f MB: %.1f ms to parse and index (goal 50 ms)\n",
                entries, clrmamepro.size() / 1e6, ms);
  }
  {
    const std::string nes20db = Nes20Db(10000);
    const double ms = BestLoad(nes20db, runs, entries);
    std::printf("NES 2.0 database: %zu games, %.1f MB: %.1f ms to parse and index (goal 100 ms)\n",
                entries, nes20db.size() / 1e6, ms);
  }
  return 0;
}

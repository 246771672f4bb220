#pragma once
// Small databases of each format, written from the formats' documentation, for the reader,
// index and matching tests. Digests are placeholders unless a test computes them.

#include <string>
#include <string_view>

namespace marvoc::dat::testing {

inline constexpr std::string_view kSha1A = "0123456789ABCDEF0123456789ABCDEF01234567";
inline constexpr std::string_view kSha1B = "89abcdef0123456789abcdef0123456789abcdef";

// A No-Intro headerless DAT: the skipper in its header.
inline const std::string kLogiqxHeaderless = R"DAT(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
  <header>
    <name>Nintendo - Nintendo Entertainment System</name>
    <clrmamepro header="No-Intro_NES.xml"/>
  </header>
  <game name="Alpha (USA)">
    <description>Alpha (USA)</description>
    <rom name="Alpha (USA).nes" size="40960" crc="1A2B3C4D" md5="00112233445566778899aabbccddeeff" sha1="0123456789ABCDEF0123456789ABCDEF01234567" status="verified"/>
  </game>
  <machine name="Beta &amp; Co (Japan)">
    <rom name="Beta.nes" size="24576" crc="deadbeef"/>
    <rom name="Missing.nes" size="8192" status="nodump"/>
  </machine>
</datafile>
)DAT";

// A No-Intro headered DAT: `header` attributes, letter case and spacing as real DATs vary.
inline const std::string kLogiqxHeadered = R"DAT(<?xml version="1.0"?>
<datafile>
  <header><name>Nintendo - NES (Headered)</name></header>
  <game name="Alpha (USA)">
    <rom name="Alpha (USA).nes" size="40976" crc="11111111" sha1="89abcdef0123456789abcdef0123456789abcdef" header="4E 45 53 1A 02 01 01 08 00 00 00 00 00 00 00 01"/>
  </game>
  <game name="Gamma (Europe)">
    <rom name="Gamma (Europe).nes" size="16400" crc="22222222" header=" 4e45531a 01 00 00 00  0000000000000000 "/>
  </game>
</datafile>
)DAT";

// clrmamepro text as the libretro database ships No-Intro: a headered .nes and a headerless
// .unh of the same stem, unknown keys (one with a block value), flags as status.
inline const std::string kClrmamepro = R"DAT(clrmamepro (
	name "Nintendo - Nintendo Entertainment System"
	description "Nintendo - NES"
	version 20240101
)

game (
	name "Delta (USA) (Rev 1)"
	region "USA"
	serial ( code "NES-DL-USA" )
	rom ( name "Delta (USA) (Rev 1).nes" size 24592 crc AAAA0001 md5 00112233445566778899AABBCCDDEEFF sha1 0123456789ABCDEF0123456789ABCDEF01234567 )
	rom ( name "Delta (USA) (Rev 1).unh" size 24576 crc AAAA0002 sha1 89ABCDEF0123456789ABCDEF0123456789ABCDEF flags verified )
)

game (
	name "Epsilon (Japan)"
	rom ( name "Epsilon (Japan).nes" size 40976 crc BBBB0001 flags baddump )
)
)DAT";

// The NES 2.0 database: collection paths in comments, every element kind.
inline const std::string kNes20Db = R"DAT(<?xml version="1.0" encoding="UTF-8"?>
<nes20db date="2024-01-01">
<!-- Licensed North America\Startropics.nes -->
<game>
	<prgrom size="262144" crc32="01234567" sha1="0123456789ABCDEF0123456789ABCDEF01234567" sum16="ABCD"/>
	<chrrom size="131072" crc32="89ABCDEF" sha1="89ABCDEF0123456789ABCDEF0123456789ABCDEF" sum16="1234"/>
	<rom size="393216" crc32="CAFEF00D" sha1="0123456789ABCDEF0123456789ABCDEF01234567"/>
	<prgnvram size="8192"/>
	<pcb mapper="4" submapper="0" mirroring="H" battery="1"/>
	<console type="0" region="0"/>
	<expansion type="1"/>
</game>
<!-- Unlicensed\Trainer Game.nes -->
<game>
	<trainer size="512" crc32="00000001" sha1="0123456789ABCDEF0123456789ABCDEF01234567"/>
	<prgrom size="32768" crc32="00000002" sha1="0123456789ABCDEF0123456789ABCDEF01234567"/>
	<miscrom size="8192" crc32="00000003" sha1="0123456789ABCDEF0123456789ABCDEF01234567" number="1"/>
	<rom size="40960" crc32="00000004"/>
	<prgram size="2048"/>
	<chrram size="32768"/>
	<chrnvram size="8192"/>
	<pcb mapper="30" submapper="1" mirroring="1" battery="0"/>
	<console type="12" region="2"/>
	<vs hardware="3" ppu="4"/>
	<expansion type="63"/>
</game>
</nes20db>
)DAT";

}  // namespace marvoc::dat::testing

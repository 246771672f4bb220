#pragma once
// The line on standard error that follows a run-time error report or "No such file my friend
// :)", as Linux tools name what failed:
//   marvoc: error 53 (File not found): C:OPCODES.RES is /home/u/roms/OPCODES.RES (no such
//   file); a copy is in /usr/share/marvoc
// the error (or "no cartridge image"), the name the program was working on as it was given and
// the host path it stands for, and a hint where one helps: where an installed OPCODES.RES is,
// which variable maps a drive that is missing, and that an answer which looks like a host path
// is read as a DOS path on one of marvoc's drives. The report on standard output is not
// touched: this line is all the diagnostic there is.

#include <string>
#include <string_view>

#include "file_system/file_system.h"
#include "runtime/error_subject.h"

namespace marvoc {

// Marks the refusal "No such file my friend :)" in place of an error number.
inline constexpr int kNoSuchFileDiagnostic = 0;

// The line, newline included. `error_number` is the run-time error's (1-255) or
// kNoSuchFileDiagnostic; `data_dir` the folder of the installed copy of OPCODES.RES. The file
// system is only asked which host path a name stands for.
std::string ErrorDiagnosticLine(FileSystem& file_system, int error_number,
                                const ErrorSubject& subject, std::string_view data_dir);

}  // namespace marvoc

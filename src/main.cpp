// marvoc: the "Marvoc interactive file selector :)". Sets up the host console and drives, then
// runs the dialogue; every end comes back here with the exit status.

#include "console/console_io.h"
#include "ports/screen_model.h"
#include "driver/rom_driver.h"
#include "files/file_channels.h"
#include "terminal/host_console.h"
#include "linux_fs/host_file_system.h"
#include "terminal/standard_streams.h"
#include "driver/program_runner.h"

int main() {
  using namespace marvoc;
  OpenClosedStandardStreams();
  std::unique_ptr<HostConsole> host = OpenHostConsole();
  ScreenModel screen;
  ConsoleIo console(ConsoleSetup{&screen, &host->display(), &host->keys(),
                                 host->redirected_output(), host->input_is_console()});
  HostFileSystem file_system;
  FileChannels channels(file_system);
  RomDriver driver(console, file_system, channels);

  ProgramRunner runner(console);
  runner.AddEndStep([&channels] { channels.CloseChannels(); });
  runner.SetPlatformRestore([&host] { host->Restore(); });
  return runner.Run([&driver] { driver.Run(); });
}

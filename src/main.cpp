// marvoc: the "Marvoc interactive file selector :)". Sets up the host console and drives, then
// runs the dialogue; every end comes back here with the exit status.

#include "console/console_io.h"
#include "console/screen_model.h"
#include "driver/rom_driver.h"
#include "files/file_channels.h"
#include "platform/host_console.h"
#include "platform/host_file_system.h"
#include "runtime/program_runner.h"

int main() {
  using namespace marvoc;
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

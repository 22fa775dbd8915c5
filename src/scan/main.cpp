// vorka-scan [OPTION]... [NAME]...: what vorka tells of each of many names,
// one record a name, in one process.
#include <memory>

#include "scan/posix_scan_console.h"
#include "scan/scan_run.h"
#include "system/posix_file_system.h"

int main(int argc, char** argv) {
  vorka::PosixScanConsole console;
  vorka::PosixFileSystem files;
  const vorka::MakeFileSystem makeFiles = [] { return std::make_unique<vorka::PosixFileSystem>(); };
  return vorka::runScanGuarded(argc, argv, files, makeFiles, console);
}

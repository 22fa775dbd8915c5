#include "identify/header_probe.h"

#include <algorithm>
#include <string>

#include "console/program_end.h"
#include "identify/error_numbers.h"
#include "identify/name_check.h"

namespace vorka {
namespace {

// The directory part of path: what comes before its last part.
std::string directoryPart(const std::string& path) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  const std::size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  end = path.find_last_not_of('/', slash);
  return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

}  // namespace

void checkName(System& system, std::string_view typedName) {
  const DeviceName device = deviceNameOf(typedName);
  if (device.word != DeviceWord::None) {
    raiseError(deviceErrorNumber(device, [&](int port) { return system.serialPort(port); }),
               kSiteNameCheck);
  }
  std::string currentDirectory;
  if (isRelativeName(typedName)) {
    const int error = system.currentDirectory(currentDirectory);
    if (error != 0) raiseError(currentDirectoryErrorNumber(error), kSiteCurrentDirectory);
  }
  const std::int16_t verdict = checkPathName(currentDirectory, typedName);
  if (verdict != kNamePasses) raiseError(verdict, kSiteNameCheck);
}

bool openNamedFile(System& system, std::string_view typedName, ProgramEnd& end, OpenFile& file) {
  checkName(system, typedName);
  std::string path(typedName);
  std::replace(path.begin(), path.end(), '\\', '/');
  const OpenAnswer answer = system.openForReading(path.c_str());
  if (answer.handle < 0) {
    const std::int16_t number = openErrorNumber(
        answer.error, [&] { return system.isDirectory(directoryPart(path).c_str()); });
    if (number == kMissingFile) return false;
    raiseError(number, kSiteOpen);
  }
  end.adoptFile(answer.handle);
  file.handle = answer.handle;
  return true;
}

HeaderProbe readHeaderProbe(System& system, const OpenFile& file) {
  HeaderProbe probe;
  // Pipes and terminals deliver bytes in pieces: read until 45 or the end.
  while (probe.size < kHeaderProbeSize) {
    const ReadAnswer answer = system.read(file.handle, probe.bytes.data() + probe.size,
                                          kHeaderProbeSize - probe.size);
    // What kind of file it is matters only for a refused read (a directory
    // is refused with EISDIR), so it is asked only then.
    if (answer.error != 0) {
      raiseError(readErrorNumber(answer.error, system.fileKind(file.handle)), kSiteRead);
    }
    if (answer.count == 0) break;
    probe.size += answer.count;
  }
  return probe;
}

}  // namespace vorka

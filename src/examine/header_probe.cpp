#include "examine/header_probe.h"

#include <algorithm>
#include <string>

#include "failures/kernel_errors.h"
#include "failures/run_time_error.h"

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

void OpenFile::close() {
  if (handle_ < 0) return;
  files_.close(handle_);
  handle_ = -1;
}

bool openNamedFile(FileSystem& files, std::string_view name, bool backslashesAsSlashes,
                   OpenFile& file) {
  std::string path(name);
  if (backslashesAsSlashes) std::replace(path.begin(), path.end(), '\\', '/');
  const OpenAnswer answer = files.openForReading(path.c_str());
  if (answer.handle < 0) {
    const std::optional<ErrorNumber> number = openErrorNumber(
        answer.error, [&] { return files.isDirectory(directoryPart(path).c_str()); });
    if (!number) return false;
    raiseSystemError(*number, RaiseSite::Open, answer.error);
  }
  file.adopt(answer.handle);
  return true;
}

HeaderProbe readHeaderProbe(FileSystem& files, const OpenFile& file) {
  HeaderProbe probe;
  // Pipes and terminals deliver bytes in pieces: read until 45 or the end.
  while (probe.size < kHeaderProbeSize) {
    const ReadAnswer answer =
        files.read(file.handle(), probe.bytes.data() + probe.size, kHeaderProbeSize - probe.size);
    // What kind of file it is matters only for a refused read (a directory
    // is refused with EISDIR), so it is asked only then.
    if (answer.error != 0) {
      raiseSystemError(readErrorNumber(answer.error, files.fileKind(file.handle())),
                       RaiseSite::Read, answer.error);
    }
    if (answer.count == 0) break;
    probe.size += answer.count;
  }
  return probe;
}

}  // namespace vorka

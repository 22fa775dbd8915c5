#include "scan_process.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace vorka::e2e {
namespace {

// Feeds input to inputEnd and reads outputEnd and errorEnd until both end,
// all at once, so that no pipe fills while the test waits on another.
void exchange(int inputEnd, const std::string& input, int outputEnd, int errorEnd,
              ScanResult& result) {
  std::size_t fed = 0;
  if (inputEnd >= 0 && input.empty()) {
    close(inputEnd);
    inputEnd = -1;
  }
  while (outputEnd >= 0 || errorEnd >= 0 || inputEnd >= 0) {
    pollfd ends[3] = {{outputEnd, POLLIN, 0}, {errorEnd, POLLIN, 0}, {inputEnd, POLLOUT, 0}};
    if (poll(ends, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(ends[i].fd);
        (i == 0 ? outputEnd : errorEnd) = -1;
      }
    }
    if (inputEnd >= 0 && ends[2].revents != 0) {
      const ssize_t put = (ends[2].revents & POLLOUT) != 0
                              ? write(inputEnd, input.data() + fed, input.size() - fed)
                              : -1;
      if (put > 0) fed += static_cast<std::size_t>(put);
      if ((put < 0 && errno != EINTR) || fed == input.size()) {
        close(inputEnd);
        inputEnd = -1;
      }
    }
  }
}

}  // namespace

const char* scanBinary() { return VORKA_SCAN_BINARY; }

ScanResult runScanBinary(const ScanOptionsForRun& options) {
  ChildSetup setup;
  setup.command = {scanBinary()};
  setup.command.insert(setup.command.end(), options.arguments.begin(), options.arguments.end());
  setup.commandPrefix = options.commandPrefix;
  setup.directory = options.directory;
  setup.openFileLimit = options.openFileLimit;
  setup.environment.insert(setup.environment.end(), options.environment.begin(),
                           options.environment.end());
  setup.descriptors = {
      {.number = STDIN_FILENO,
       .stream = options.inputTerminal ? ChildStream::Terminal : ChildStream::Pipe,
       .flow = Flow::IntoChild},
      standardOutput(options.output),
      {.number = STDERR_FILENO, .stream = ChildStream::Pipe, .flow = Flow::OutOfChild}};
  const ChildProcess child = startChild(setup);
  ScanResult result;
  exchange(child.end(STDIN_FILENO), options.input, child.end(STDOUT_FILENO),
           child.end(STDERR_FILENO), result);
  // The terminal stays open until the run has ended: it reads no hang-up.
  const ChildEnd end = waitForChild(child.pid);
  if (child.terminal >= 0) close(child.terminal);
  result.status = end.status;
  result.signal = end.signal;
  return result;
}

std::string hexOf(const std::string& bytes) {
  std::string hex;
  for (const char c : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    hex += pair;
  }
  return hex;
}

int pythonOutputIn(const std::string& directory, const std::string& script, std::string& output) {
  FILE* const python = popen(("cd '" + directory + "' && python3 " + script).c_str(), "r");
  if (python == nullptr) return -1;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, python)) > 0;) {
    output.append(buffer, got);
  }
  return pclose(python);
}

std::string withoutEndCounts(const std::string& errors) {
  std::string kept;
  std::size_t at = 0;
  while (at < errors.size()) {
    std::size_t end = errors.find('\n', at);
    end = end == std::string::npos ? errors.size() : end + 1;
    const std::string_view line(errors.data() + at, end - at);
    const bool count = line.starts_with("vorka-scan: ") &&
                       (line.find(" refused by vorka's name rules (") != std::string_view::npos ||
                        line.find(" (error-75); use -r to walk ") != std::string_view::npos);
    if (!count) kept.append(line);
    at = end;
  }
  return kept;
}

}  // namespace vorka::e2e

#include "support/fake_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "identify/program.h"

namespace vorka::testing {

const char* FakeSystem::environmentValue(const char* name) {
  const auto it = environment.find(name);
  return it == environment.end() ? nullptr : it->second.c_str();
}

OpenAnswer FakeSystem::openForReading(const char* path) {
  calls.push_back(std::string("open ") + path);
  const auto file = files.find(path);
  if (file == files.end() && directories.count(path) == 0) return {-1, ENOENT};
  if (file != files.end() && file->second.openError != 0) return {-1, file->second.openError};
  const int handle = nextHandle_++;
  handles_[handle] = Handle{path};
  return {handle, 0};
}

FileKind FakeSystem::fileKind(int handle) {
  calls.push_back("fstat");
  const std::string& path = handles_.at(handle).path;
  const auto file = files.find(path);
  return file == files.end() ? FileKind::Directory : file->second.kind;
}

bool FakeSystem::isDirectory(const char* path) {
  calls.push_back(std::string("stat ") + path);
  std::string absolute = path;
  if (absolute == ".") absolute = cwd;
  if (absolute.front() != '/') absolute = cwd + "/" + absolute;
  return directories.count(absolute) != 0;
}

ReadAnswer FakeSystem::read(int handle, std::uint8_t* into, std::size_t count) {
  calls.push_back("read " + std::to_string(count));
  Handle& open = handles_.at(handle);
  const auto found = files.find(open.path);
  if (found == files.end() || found->second.kind == FileKind::Directory) return {0, EISDIR};
  const FakeFile& file = found->second;
  if (file.readError != 0) return {0, file.readError};
  std::size_t take = std::min(count, file.bytes.size() - open.position);
  if (open.piece < file.pieces.size()) take = std::min(take, file.pieces[open.piece++]);
  std::memcpy(into, file.bytes.data() + open.position, take);
  open.position += take;
  return {take, 0};
}

void FakeSystem::close(int handle) {
  calls.push_back("close");
  handles_.erase(handle);
}

int FakeSystem::currentDirectory(std::string& into) {
  calls.push_back("getcwd");
  if (cwdError != 0) return cwdError;
  into = cwd;
  return 0;
}

SerialPortAnswer FakeSystem::serialPort(int index) {
  calls.push_back("serial " + std::to_string(index));
  return ports[index];
}

void FakeSystem::writeOutput(const char* bytes, std::size_t count) {
  calls.push_back("write");
  output.append(bytes, count);
}

void FakeSystem::waitForKey(int pauseMilliseconds, std::string_view restoreBytes) {
  calls.push_back("wait-key " + std::to_string(pauseMilliseconds) + " " +
                  std::to_string(restoreBytes.size()));
}

void FakeSystem::exitProcess(int status) {
  calls.push_back("exit " + std::to_string(status));
  throw FakeExit{status};
}

int runWithFake(FakeSystem& system, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"vorka"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  try {
    runProgram(system, static_cast<int>(argv.size() - 1), argv.data());
  } catch (const FakeExit& exit) {
    return exit.status;
  }
}

}  // namespace vorka::testing

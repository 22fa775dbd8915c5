#include "support/fake_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace vorka::testing {
namespace {

std::string absolutePath(const std::string& path, const std::string& cwd) {
  if (path == ".") return cwd;
  if (!path.empty() && path.front() == '/') return path;
  return cwd + "/" + path;
}

// The descriptor table of the calling thread (0: the one shared), and the
// handle it kept of the shared one as it took its own.
thread_local int tTable = 0;
thread_local int tKept = -1;

}  // namespace

FakeFileSystem::Handle& FakeFileSystem::held(int handle) {
  Handle& open = handles_.at(handle);
  if (open.table != tTable && handle != tKept) ++foreignHandles;
  return open;
}

const FakeFileSystem::Handle& FakeFileSystem::held(int handle) const {
  const Handle& open = handles_.at(handle);
  if (open.table != tTable && handle != tKept) ++foreignHandles;
  return open;
}

int FakeFileSystem::makeHandOver(int (&ends)[2]) {
  if (!ownTables) return FileSystem::makeHandOver(ends);
  const MutexLock hold(lock_);
  log_.push_back("socketpair");
  for (int& end : ends) {
    end = nextHandle_++;
    handles_[end] = Handle{"(hand-over)"};
    handles_[end].table = tTable;
  }
  return 0;
}

bool FakeFileSystem::takeOwnTable(int keep) {
  if (!ownTables) return false;
  const MutexLock hold(lock_);
  log_.push_back("unshare");
  tTable = ++tablesMade_;
  tKept = keep;
  return true;
}

bool FakeFileSystem::handOver(int socket, int handle, std::uint64_t tag) {
  const MutexLock hold(lock_);
  log_.push_back("hand-over");
  held(socket);
  handedOver_.emplace_back(tag, held(handle));
  return true;
}

int FakeFileSystem::takeHandedOver(int socket, std::uint64_t& tag) {
  const MutexLock hold(lock_);
  held(socket);
  if (handedOver_.empty()) return -EAGAIN;
  log_.push_back("take-over");
  tag = handedOver_.front().first;
  const int handle = nextHandle_++;
  handles_[handle] = handedOver_.front().second;
  handles_[handle].table = tTable;
  handedOver_.erase(handedOver_.begin());
  return handle;
}

OpenAnswer FakeFileSystem::openForReading(const char* path) {
  const MutexLock hold(lock_);
  log_.push_back(std::string("open ") + path);
  return open(path);
}

OpenAnswer FakeFileSystem::openEntryForReading(const char* path) {
  const MutexLock hold(lock_);
  log_.push_back(std::string("open-entry ") + path);
  const auto file = files.find(path);
  if (file != files.end() && file->second.symbolicLink) return {-1, ELOOP};
  return open(path);
}

OpenAnswer FakeFileSystem::open(const char* path) {
  // The kernel takes the descriptor before it looks the path up.
  if (handles_.size() >= openLimit) return {-1, limitError};
  const auto file = files.find(path);
  if (file == files.end() && directories.count(path) == 0) return {-1, ENOENT};
  if (file != files.end() && file->second.openError != 0) return {-1, file->second.openError};
  const int handle = nextHandle_++;
  handles_[handle] = Handle{path};
  handles_[handle].table = tTable;
  return {handle, 0};
}

FileFacts FakeFileSystem::fileFacts(int handle) {
  const MutexLock hold(lock_);
  log_.push_back("fstat");
  const std::string& path = held(handle).path;
  const auto file = files.find(path);
  if (file == files.end()) {
    // A directory: known by its path, without a slash at its end.
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
      name.pop_back();
    return {FileKind::Directory, 0, 0, deviceOf(name), std::hash<std::string>{}(name)};
  }
  const bool regular = file->second.kind == FileKind::Regular;
  return {file->second.kind, regular ? file->second.bytes.size() : 0, 0};
}

ReadAnswer FakeFileSystem::readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                                  std::size_t count) {
  const MutexLock hold(lock_);
  log_.push_back("pread " + std::to_string(offset) + " " + std::to_string(count));
  const auto file = files.find(held(handle).path);
  if (file == files.end()) return {0, EISDIR};
  if (file->second.readError != 0) return {0, file->second.readError};
  const std::string& bytes = file->second.bytes;
  if (offset >= bytes.size()) return {0, 0};
  const std::size_t got = std::min<std::size_t>(count, bytes.size() - offset);
  std::memcpy(into, bytes.data() + offset, got);
  return {got, 0};
}

bool FakeFileSystem::isDirectory(const char* path) {
  const MutexLock hold(lock_);
  log_.push_back(std::string("stat ") + path);
  return directories.count(absolutePath(path, cwd)) != 0;
}

bool FakeFileSystem::entryExists(const char* path) {
  const MutexLock hold(lock_);
  log_.push_back(std::string("exists ") + path);
  return files.count(path) != 0 || directories.count(absolutePath(path, cwd)) != 0;
}

ReadAnswer FakeFileSystem::read(int handle, std::uint8_t* into, std::size_t count) {
  const MutexLock hold(lock_);
  return readHeld(handle, into, count);
}

ReadAnswer FakeFileSystem::readHeld(int handle, std::uint8_t* into, std::size_t count) {
  log_.push_back("read " + std::to_string(count));
  Handle& open = held(handle);
  const auto found = files.find(open.path);
  if (found == files.end() || found->second.kind == FileKind::Directory) return {0, EISDIR};
  const FakeFile& file = found->second;
  if (file.readError != 0) return {0, file.readError};
  if (file.waitsBefore.count(open.piece) != 0) {
    log_.push_back("wait");
    open.readsWait = true;
    if (whileWaiting) whileWaiting();
  }
  std::size_t take = std::min(count, file.bytes.size() - open.position);
  if (open.piece < file.pieces.size()) take = std::min(take, file.pieces[open.piece]);
  ++open.piece;
  std::memcpy(into, file.bytes.data() + open.position, take);
  open.position += take;
  return {take, 0};
}

ReadAnswer FakeFileSystem::readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) {
  const MutexLock hold(lock_);
  const Handle& open = held(handle);
  const auto found = files.find(open.path);
  if (!open.readsWait && found != files.end() && found->second.waitsBefore.count(open.piece) != 0) {
    log_.push_back("read " + std::to_string(count));
    log_.push_back("no-wait");
    return {0, EAGAIN, true, found->second.writerLate && open.piece == 0};
  }
  return readHeld(handle, into, count);
}

bool FakeFileSystem::readWouldWait(int handle) {
  const MutexLock hold(lock_);
  log_.push_back("poll");
  const Handle& open = held(handle);
  const auto found = files.find(open.path);
  return found != files.end() && found->second.waitsBefore.count(open.piece) != 0;
}

void FakeFileSystem::giveStandardInput(FakeFile file) {
  const MutexLock hold(lock_);
  files[kFakeStandardInput] = std::move(file);
  handles_[0] = Handle{kFakeStandardInput, 0, 0, true};
}

void FakeFileSystem::close(int handle) {
  const MutexLock hold(lock_);
  // A close after the exit is the unwinding of the fake exit, where the
  // real process has ended and the kernel closes its files: it is no call
  // of the run, and is not logged.
  const bool afterExit = !log_.empty() && log_.back().rfind("exit ", 0) == 0;
  if (!afterExit) log_.push_back("close");
  if (handles_.count(handle) != 0) held(handle);
  handles_.erase(handle);
}

int FakeFileSystem::currentDirectory(std::string& into) {
  const MutexLock hold(lock_);
  log_.push_back("getcwd");
  if (cwdError != 0) return cwdError;
  into = cwd;
  return 0;
}

SerialPortAnswer FakeFileSystem::serialPort(int index) {
  const MutexLock hold(lock_);
  log_.push_back("serial " + std::to_string(index));
  return ports[index];
}

OpenAnswer FakeFileSystem::openDirectory(const char* path) {
  const MutexLock hold(lock_);
  log_.push_back(std::string("open-dir ") + path);
  if (handles_.size() >= openLimit) return {-1, limitError};
  if (linkedDirectories.count(path) != 0) return {-1, ELOOP};
  if (listings.count(path) == 0 && listErrors.count(path) == 0) return {-1, ENOTDIR};
  const int handle = nextHandle_++;
  handles_[handle] = Handle{path};
  handles_[handle].table = tTable;
  return {handle, 0};
}

std::string FakeFileSystem::joined(int directory, const char* relative, bool& throughLink) const {
  std::string path = held(directory).path;
  throughLink = false;
  const std::string_view rest = relative;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    if (!path.empty() && path.back() != '/') path += '/';
    path += rest.substr(start, end - start);
    if (linkedDirectories.count(path) != 0) throughLink = true;
    start = end + 1;
  }
  return path;
}

std::uint64_t FakeFileSystem::deviceOf(std::string path) const {
  for (;;) {
    if (const auto device = devices.find(path); device != devices.end()) return device->second;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return 0;
    path.resize(slash);
  }
}

int FakeFileSystem::listDirectoryBeneath(int directory, const char* relative,
                                         DirectoryListing& into, bool withDevice) {
  const MutexLock hold(lock_);
  bool throughLink = false;
  const std::string path = joined(directory, relative, throughLink);
  log_.push_back("list " + path);
  if (handles_.size() >= openLimit) return limitError;
  if (throughLink) return ELOOP;
  if (const auto error = listErrors.find(path); error != listErrors.end()) return error->second;
  const auto listing = listings.find(path);
  if (listing == listings.end()) return ENOTDIR;
  if (withDevice) {
    log_.push_back("device " + path);
    into.setDevice(deviceOf(path));
  }
  for (const DirectoryEntry& entry : listing->second)
    into.add(entry.name, entry.kind);
  return 0;
}

OpenAnswer FakeFileSystem::openEntryBeneath(int directory, const char* relative) {
  const MutexLock hold(lock_);
  bool throughLink = false;
  const std::string path = joined(directory, relative, throughLink);
  log_.push_back("open-entry " + path);
  if (throughLink) return {-1, ELOOP};
  const auto file = files.find(path);
  if (file != files.end() && file->second.symbolicLink) return {-1, ELOOP};
  return open(path.c_str());
}

void FakeTerminal::writeOutput(const char* bytes, std::size_t count) {
  log_.push_back("write");
  output.append(bytes, count);
}

void FakeTerminal::waitForKey(int pauseMilliseconds, std::string_view restoreBytes) {
  log_.push_back("wait-key " + std::to_string(pauseMilliseconds) + " " +
                 std::to_string(restoreBytes.size()));
}

void FakeTerminal::exitProcess(int status) {
  log_.push_back("exit " + std::to_string(status));
  throw FakeExit{status};
}

}  // namespace vorka::testing

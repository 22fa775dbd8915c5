#pragma once
// A file system that asks another for the current directory once and
// answers from memory afterwards; every other call is passed on as it is.
// vorka-scan never changes directory, and the examination asks for it for
// every relative name: without this, that would be a system call per name.
#include <vector>
#include <string>

#include "system/file_system.h"

namespace vorka {

class CurrentDirectoryCache final : public FileSystem {
 public:
  explicit CurrentDirectoryCache(FileSystem& files) : files_(files) {}

  OpenAnswer openForReading(const char* path) override { return files_.openForReading(path); }
  FileKind fileKind(int handle) override { return files_.fileKind(handle); }
  bool isDirectory(const char* path) override { return files_.isDirectory(path); }
  bool entryExists(const char* path) override { return files_.entryExists(path); }
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override {
    return files_.read(handle, into, count);
  }
  void close(int handle) override { files_.close(handle); }
  // The first answer, the directory or the errno, is the answer every time.
  int currentDirectory(std::string& into) override;
  SerialPortAnswer serialPort(int index) override { return files_.serialPort(index); }
  int listDirectory(const char* path, std::vector<DirectoryEntry>& into) override {
    return files_.listDirectory(path, into);
  }

 private:
  FileSystem& files_;
  bool asked_ = false;
  int error_ = 0;
  std::string directory_;
};

}  // namespace vorka

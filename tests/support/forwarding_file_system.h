#pragma once
// A file system that passes every call on to another: the base of the
// test's file systems that change one or two answers of a fake.
#include <string>
#include <vector>

#include "system/file_system.h"

namespace vorka::testing {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& files) : files_(files) {}

  OpenAnswer openForReading(const char* path) override { return files_.openForReading(path); }
  OpenAnswer openEntryForReading(const char* path) override {
    return files_.openEntryForReading(path);
  }
  FileKind fileKind(int handle) override { return files_.fileKind(handle); }
  FileFacts fileFacts(int handle) override { return files_.fileFacts(handle); }
  bool isDirectory(const char* path) override { return files_.isDirectory(path); }
  bool entryExists(const char* path) override { return files_.entryExists(path); }
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override {
    return files_.read(handle, into, count);
  }
  ReadAnswer readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) override {
    return files_.readWithoutWaiting(handle, into, count);
  }
  bool readWouldWait(int handle) override { return files_.readWouldWait(handle); }
  ReadAnswer readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                    std::size_t count) override {
    return files_.readAt(handle, offset, into, count);
  }
  void close(int handle) override { files_.close(handle); }
  int currentDirectory(std::string& into) override { return files_.currentDirectory(into); }
  SerialPortAnswer serialPort(int index) override { return files_.serialPort(index); }
  OpenAnswer openDirectory(const char* path) override { return files_.openDirectory(path); }
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override {
    return files_.listDirectoryBeneath(directory, relative, into, withDevice);
  }
  OpenAnswer openEntryBeneath(int directory, const char* relative) override {
    return files_.openEntryBeneath(directory, relative);
  }

 protected:
  FileSystem& files_;
};

}  // namespace vorka::testing

#pragma once
// A file system that passes every call on to another: the base of those
// that change or count one or two of its answers (the files of a run's
// thread, the tests' file systems over a fake), so that each of them
// writes only the calls it changes.
#include <string>
#include <vector>

#include "system/file_system.h"

namespace vorka {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& system) : system_(system) {}

  OpenAnswer openForReading(const char* path) override { return system_.openForReading(path); }
  OpenAnswer openEntryForReading(const char* path) override {
    return system_.openEntryForReading(path);
  }
  // Asked of the file system beneath, not of this one's fileFacts.
  FileKind fileKind(int handle) override { return system_.fileKind(handle); }
  FileFacts fileFacts(int handle) override { return system_.fileFacts(handle); }
  bool isDirectory(const char* path) override { return system_.isDirectory(path); }
  bool entryExists(const char* path) override { return system_.entryExists(path); }
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override {
    return system_.read(handle, into, count);
  }
  ReadAnswer readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) override {
    return system_.readWithoutWaiting(handle, into, count);
  }
  bool readWouldWait(int handle) override { return system_.readWouldWait(handle); }
  ReadAnswer readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                    std::size_t count) override {
    return system_.readAt(handle, offset, into, count);
  }
  void close(int handle) override { system_.close(handle); }
  int currentDirectory(std::string& into) override { return system_.currentDirectory(into); }
  SerialPortAnswer serialPort(int index) override { return system_.serialPort(index); }
  OpenAnswer openDirectory(const char* path) override { return system_.openDirectory(path); }
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override {
    return system_.listDirectoryBeneath(directory, relative, into, withDevice);
  }
  OpenAnswer openEntryBeneath(int directory, const char* relative) override {
    return system_.openEntryBeneath(directory, relative);
  }
  int makeHandOver(int (&ends)[2]) override { return system_.makeHandOver(ends); }
  bool takeOwnTable(int keep) override { return system_.takeOwnTable(keep); }
  bool handOver(int socket, int handle, std::uint64_t tag) override {
    return system_.handOver(socket, handle, tag);
  }
  int takeHandedOver(int socket, std::uint64_t& tag) override {
    return system_.takeHandedOver(socket, tag);
  }

 protected:
  FileSystem& system_;  // the file system every call is passed on to
};

}  // namespace vorka

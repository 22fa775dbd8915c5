#pragma once
// The real operating system behind the FileSystem half of the seam. It
// has no members: every answer comes from the kernel, so one instance may
// serve any number of threads at once.
#include "system/file_system.h"

namespace vorka {

class PosixFileSystem final : public FileSystem {
 public:
  OpenAnswer openForReading(const char* path) override;
  OpenAnswer openEntryForReading(const char* path) override;
  FileFacts fileFacts(int handle) override;
  bool isDirectory(const char* path) override;
  bool entryExists(const char* path) override;
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override;
  ReadAnswer readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) override;
  bool readWouldWait(int handle) override;
  ReadAnswer readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                    std::size_t count) override;
  void close(int handle) override;
  int currentDirectory(std::string& into) override;
  SerialPortAnswer serialPort(int index) override;
  OpenAnswer openDirectory(const char* path) override;
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override;
  OpenAnswer openEntryBeneath(int directory, const char* relative) override;
  // In posix_descriptor_tables.cpp: a pair of AF_UNIX sequenced-packet
  // sockets, unshare(CLONE_FILES) then close_range around keep, and
  // SCM_RIGHTS messages of one descriptor and an eight-byte tag.
  int makeHandOver(int (&ends)[2]) override;
  bool takeOwnTable(int keep) override;
  bool handOver(int socket, int handle, std::uint64_t tag) override;
  int takeHandedOver(int socket, std::uint64_t& tag) override;
};

}  // namespace vorka

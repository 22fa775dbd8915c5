#pragma once
// The real operating system behind the FileSystem half of the seam.
#include "system/file_system.h"

namespace vorka {

class PosixFileSystem final : public FileSystem {
 public:
  OpenAnswer openForReading(const char* path) override;
  OpenAnswer openEntryForReading(const char* path) override;
  FileKind fileKind(int handle) override;
  bool isDirectory(const char* path) override;
  bool entryExists(const char* path) override;
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override;
  ReadAnswer readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) override;
  void close(int handle) override;
  int currentDirectory(std::string& into) override;
  SerialPortAnswer serialPort(int index) override;
  int listDirectory(const char* path, DirectoryListing& into) override;
  void setWaitNotice(WaitNotice* notice) override { waitNotice_ = notice; }

 private:
  // read, or with mayWait false readWithoutWaiting.
  ReadAnswer readBytes(int handle, std::uint8_t* into, std::size_t count, bool mayWait);
  // Tells the wait notice, if any, that a read is about to wait.
  void noticeWait() {
    if (waitNotice_ != nullptr) waitNotice_->beforeWaiting();
  }

  WaitNotice* waitNotice_ = nullptr;
  int handleWithWriter_ = -1;  // the handle known to have had a writer, or bytes
};

}  // namespace vorka

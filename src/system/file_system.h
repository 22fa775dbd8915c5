#pragma once
// The file half of the seam between the program and the operating system:
// what the examination of a named file asks of the machine (files, the
// current directory, the serial ports). Every call reports raw facts (byte
// counts, errno values, file kinds); what they mean for the program (error
// numbers, verdicts) is decided in pure code above it. PosixFileSystem
// is the real implementation; the tests use an in-memory fake that records
// what was asked of it. The real one holds no state from one call to the
// next, so one instance may serve every thread; what a program decides
// around the calls (when to wait, what a descriptor costs) lies above the
// seam. The terminal and process half is TerminalSystem.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/directory_listing.h"

namespace vorka {

// Answer to an open for reading: a handle, or the errno that refused it.
struct OpenAnswer {
  int handle = -1;
  int error = 0;
};

// What kind of file an open handle designates.
enum class FileKind { Regular, Directory, CharacterDevice, Other };

// Answer to one read: the bytes obtained (0 at the end of the file), or the
// errno that refused it.
struct ReadAnswer {
  std::size_t count = 0;
  int error = 0;
  bool wouldWait = false;    // readWithoutWaiting: the read would have waited (error EAGAIN)
  bool noWriterYet = false;  // wouldWait for a FIFO's first writer: none has come since the open
};

// What an open handle designates, with its size: its kind and, for a
// regular file, its length in bytes; or the errno that refused the answer.
struct FileFacts {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  int error = 0;
  // Where a regular file or a directory is: its device and inode number
  // (0 for others).
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// What the machine says of a serial port.
struct SerialPortAnswer {
  bool deviceExists = false;  // the device node is there
  bool hasUart = false;       // the kernel reports a UART behind it
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens path for reading only, without waiting: a lease or lock held
  // elsewhere, or a device without its carrier, answers at once. Never
  // creates anything. EINTR is retried.
  virtual OpenAnswer openForReading(const char* path) = 0;
  // Opens path as openForReading does, but refuses (ELOOP) when its last
  // part is a symbolic link: for a name that was found as a regular file,
  // so that a link put in its place is not followed.
  virtual OpenAnswer openEntryForReading(const char* path) = 0;
  // The kind and size of the file behind an open handle.
  virtual FileFacts fileFacts(int handle) = 0;
  // The kind of file behind an open handle: the kind of its facts, unless
  // a file system that passes its calls on asks the one beneath it.
  virtual FileKind fileKind(int handle) { return fileFacts(handle).kind; }
  // Whether path names an existing directory (following symbolic links).
  virtual bool isDirectory(const char* path) = 0;
  // Whether a directory entry of exactly this path exists (a symbolic link
  // counts, whatever it points to).
  virtual bool entryExists(const char* path) = 0;
  // Reads up to count bytes, waiting for them as a blocking read does when
  // a pipe, FIFO, terminal or device has none yet (a FIFO opened before
  // its first writer came waits for one); 0 at the end of the file, which
  // for a pipe or FIFO is when its writers have gone, whenever that is.
  // EINTR is retried.
  virtual ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) = 0;
  // Reads as read does, but where read would wait for bytes (a pipe,
  // FIFO, terminal or device with none yet, a FIFO before its first
  // writer) answers at once with wouldWait and EAGAIN: for a file opened
  // here none of whose reads has waited (its read itself answers so), as a
  // file that was found as a regular one, or a name's stream before its
  // first wait. Any other handle (standard input, a file whose read has
  // waited) may wait in it as in read: ask readWouldWait first.
  virtual ReadAnswer readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) = 0;
  // Whether a read of handle would wait now for bytes (as above), asked of
  // the kernel for any handle, whatever its reads did before and however
  // the program came by it: standard input as much as a file opened here.
  // Nothing is read. A handle that is always ready (a regular file, a
  // device that cannot tell) answers false.
  virtual bool readWouldWait(int handle) = 0;
  // Reads up to count bytes of a regular file from offset on, leaving the
  // file's position where it was; 0 at or past the end. EINTR is retried.
  virtual ReadAnswer readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                            std::size_t count) = 0;
  virtual void close(int handle) = 0;
  // Fills into with the current directory, whatever its length; returns 0
  // or the errno.
  virtual int currentDirectory(std::string& into) = 0;
  // Asks, without opening or configuring it, whether serial port number
  // index (0 for the first) is there.
  virtual SerialPortAnswer serialPort(int index) = 0;
  // Opens path as a directory to walk beneath, without following a symbolic
  // link at its last part: a handle, or the errno (ENOTDIR for a file that
  // is no directory, ELOOP for a symbolic link). Closed with close.
  virtual OpenAnswer openDirectory(const char* path) = 0;
  // Lists the directory at relative beneath the open directory (relative
  // empty: that directory itself), following no symbolic link at any part
  // of relative and never leaving the directory: adds every entry but . and
  // .. to into, in the order the directory gives them, the kind from the
  // entry itself (or from lstat when the file system does not tell it).
  // With withDevice, also sets into's device to that of the directory
  // listed, asked of the handle the listing opened (never by its path).
  // Returns 0, or the errno that refused the listing (ENOTDIR for a file
  // that is no directory, ELOOP for a symbolic link on the way, ENOMEM for
  // a listing too large to hold); into may then hold the entries read
  // before it.
  virtual int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                                   bool withDevice) = 0;
  // Opens the file at relative beneath the open directory as
  // openEntryForReading does, following no symbolic link at any part of
  // relative (ELOOP) and never leaving the directory.
  virtual OpenAnswer openEntryBeneath(int directory, const char* relative) = 0;

  // Descriptor tables, for a thread that takes one of its own (its opens
  // and closes then never wait on another thread's). A seam without them
  // (the defaults) keeps every thread in the one table.
  //
  // Makes a pair of connected sockets that carry descriptors from one
  // table to another, each message one descriptor and its tag: 0 with
  // ends set, or the errno.
  virtual int makeHandOver(int (&ends)[2]) {
    ends[0] = ends[1] = -1;
    return ENOSYS;
  }
  // The calling thread takes a descriptor table of its own, a copy of the
  // one it shared, and closes in it every descriptor but keep and standard
  // error (where a fault report of the C runtime goes). False, with
  // the table still shared, where the kernel refuses it.
  virtual bool takeOwnTable(int keep) {
    (void)keep;
    return false;
  }
  // Sends handle with tag over socket, without waiting: true when sent.
  // The handle stays open in the sender's table.
  virtual bool handOver(int socket, int handle, std::uint64_t tag) {
    (void)socket, (void)handle, (void)tag;
    return false;
  }
  // Takes the next descriptor sent to socket, without waiting, into the
  // calling thread's table: its handle with tag set; -EAGAIN when none
  // waits; another -errno with tag set when it came but could not be
  // taken (the table full: it is lost).
  virtual int takeHandedOver(int socket, std::uint64_t& tag) {
    (void)socket, (void)tag;
    return -EAGAIN;
  }
};

}  // namespace vorka

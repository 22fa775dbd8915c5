#pragma once
// In-memory stand-ins for the two halves of the system seam. Files,
// directories and terminals are whatever the test sets up, and every call
// the program makes is written to one call log, in order, across both
// halves: "open PATH", "read N" (N the bytes asked for), "fstat", "stat PATH"
// (is it a directory), "exists PATH", "close", "getcwd", "serial N",
// "list PATH" (a directory listing, then "device PATH" when its device is
// asked for), "open-entry PATH" (an open that does
// not follow a last link), "wait" (a read that waits for its bytes),
// "poll" (whether a read would wait), "write",
// "wait-key MS RESTORE-BYTES", "exit STATUS"; with ownTables,
// "socketpair", "unshare" (a thread takes a table of its own), "hand-over"
// and "take-over" (a descriptor sent to another table and taken there).
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "system/file_system.h"
#include "system/terminal_system.h"
#include "threads/thread_safety.h"

namespace vorka::testing {

using CallLog = std::vector<std::string>;

// One entry of a fake directory: its name and kind.
struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;
};

struct FakeFile {
  FakeFile() = default;
  explicit FakeFile(std::string contents, FileKind fileKind = FileKind::Regular)
      : bytes(std::move(contents)), kind(fileKind) {}

  std::string bytes;
  FileKind kind = FileKind::Regular;
  int openError = 0;                  // errno the open answers, 0 to open
  int readError = 0;                  // errno every read answers, 0 to read
  std::vector<std::size_t> pieces;    // most bytes each read delivers, in turn
  std::set<std::size_t> waitsBefore;  // pieces (by number) whose read waits first
  bool symbolicLink = false;          // a link: an entry open answers ELOOP
  bool writerLate = false;            // a FIFO whose first writer comes at its first wait
};

// The path under which standardInput's file is kept in files.
inline constexpr const char* kFakeStandardInput = "(standard input)";

// Thrown by exitProcess, so that a test sees the end of the program.
struct FakeExit {
  int status;
};

class FakeFileSystem : public FileSystem {
 public:
  explicit FakeFileSystem(CallLog& log) : log_(log) {}

  // What the test sets up. Paths are as the program opens them; a relative
  // one is taken from cwd.
  std::map<std::string, FakeFile> files;
  std::set<std::string> directories = {"/", "/data"};
  std::string cwd = "/data";
  int cwdError = 0;
  SerialPortAnswer ports[2];
  // Directory listings by path (a walk's directory, and each relative path
  // beneath it joined to it with a slash), entries in the order the
  // directory gives them; a path that is not here answers ENOTDIR.
  std::map<std::string, std::vector<DirectoryEntry>> listings;
  std::map<std::string, int> listErrors;  // errno a listing answers instead
  // Directories, by such joined path, that have become symbolic links: a
  // walk's call beneath one answers ELOOP, as does opening one to walk.
  std::set<std::string> linkedDirectories;
  // Devices, by such joined path, as mount points: a directory lies on the
  // device of the nearest directory at or above it that is here, 0 when
  // none is.
  std::map<std::string, std::uint64_t> devices;
  // The most files open at once, as a descriptor limit: an open or a
  // listing with this many open answers limitError (EMFILE, or ENFILE for
  // the system's limit).
  std::size_t openLimit = static_cast<std::size_t>(-1);
  int limitError = EMFILE;
  // Called as each read waits, after its "wait" (what the test would see
  // of the run while it waits).
  std::function<void()> whileWaiting;
  // Whether threads may take descriptor tables of their own: each open
  // belongs to the table of the thread that made it, and a call on a
  // handle of another table (but the one a thread kept) counts in
  // foreignHandles, as the kernel would answer it EBADF or, worse, for
  // another file.
  bool ownTables = false;
  mutable std::atomic<int> foreignHandles{0};

  // Standard input (handle 0) becomes file, kept in files as
  // kFakeStandardInput. Its reads wait from the start, as an inherited
  // descriptor's do.
  void giveStandardInput(FakeFile file);

  OpenAnswer openForReading(const char* path) override;
  OpenAnswer openEntryForReading(const char* path) override;
  // "fstat"; the size is that of the file's bytes; a directory's inode
  // number is a hash of its path.
  FileFacts fileFacts(int handle) override;
  bool isDirectory(const char* path) override;
  bool entryExists(const char* path) override;
  // A piece whose read waits logs "wait" first; from then on the handle's
  // reads wait (its open file no longer opened without waiting).
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override;
  // As read, but a piece whose read waits answers wouldWait instead ("read
  // N" and "no-wait" in the log), while the handle's reads do not wait;
  // once they do (standard input, or after a read that waited) it waits
  // as read does, as the real seam's read does on such a handle.
  ReadAnswer readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) override;
  // "poll": whether the handle's next piece waits, whatever its reads do.
  bool readWouldWait(int handle) override;
  // "pread OFFSET N": the bytes from offset, readError refusing it too.
  ReadAnswer readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                    std::size_t count) override;
  void close(int handle) override;
  int currentDirectory(std::string& into) override;
  SerialPortAnswer serialPort(int index) override;
  // "open-dir PATH"; a path that is no listing answers ENOTDIR.
  OpenAnswer openDirectory(const char* path) override;
  // "list PATH" and "open-entry PATH", PATH the joined path.
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override;
  OpenAnswer openEntryBeneath(int directory, const char* relative) override;
  // With ownTables: two handles of the calling thread's table; else ENOSYS.
  int makeHandOver(int (&ends)[2]) override;
  // With ownTables: the calling thread's opens from now on are its own
  // table's, and of those before it keeps keep alone.
  bool takeOwnTable(int keep) override;
  // A copy of handle's open file, taken by the next takeHandedOver into
  // the taker's table.
  bool handOver(int socket, int handle, std::uint64_t tag) override;
  int takeHandedOver(int socket, std::uint64_t& tag) override;

  // How many files are open now.
  std::size_t openCount() const VORKA_EXCLUDES(lock_) {
    const MutexLock hold(lock_);
    return handles_.size();
  }

 private:
  // An open file: what it is, where its reads are, and whether they wait
  // (its blocking state: not as this seam opens a file, but as standard
  // input comes, and after a read that waited).
  struct Handle {
    std::string path;
    std::size_t position = 0;
    std::size_t piece = 0;
    bool readsWait = false;
    int table = 0;  // the descriptor table it is in (0: the one shared)
  };
  // handles_.at(handle), counted in foreignHandles when it is not in the
  // calling thread's table.
  Handle& held(int handle) VORKA_REQUIRES(lock_);
  const Handle& held(int handle) const VORKA_REQUIRES(lock_);
  OpenAnswer open(const char* path) VORKA_REQUIRES(lock_);
  // read, under the lock.
  ReadAnswer readHeld(int handle, std::uint8_t* into, std::size_t count) VORKA_REQUIRES(lock_);
  // The path of relative beneath the open directory, and whether a linked
  // directory lies on the way.
  std::string joined(int directory, const char* relative, bool& throughLink) const
      VORKA_REQUIRES(lock_);
  // The device of the directory at path, by devices.
  std::uint64_t deviceOf(std::string path) const;

  // Held through each call, so that the threads of a run may share the
  // fake: its open files and the log are written under it. What the test
  // sets up is set before the threads start (or from a call's hook, under
  // the lock).
  mutable Mutex lock_;
  CallLog& log_;
  std::map<int, Handle> handles_ VORKA_GUARDED_BY(lock_);
  int nextHandle_ VORKA_GUARDED_BY(lock_) = 3;
  int tablesMade_ VORKA_GUARDED_BY(lock_) = 0;
  std::vector<std::pair<std::uint64_t, Handle>> handedOver_ VORKA_GUARDED_BY(lock_);
};

class FakeTerminal : public TerminalSystem {
 public:
  explicit FakeTerminal(CallLog& log) : log_(log) {}

  // What the test sets up.
  bool stdoutTerminal = false;
  std::optional<int> stdoutColumns;       // what standard output's terminal reports
  std::optional<int> controllingColumns;  // none: no controlling terminal
  bool stdinTerminal = false;
  std::optional<std::string> term;     // TERM, none when unset
  std::optional<std::string> noColor;  // NO_COLOR, none when unset

  // What the program wrote to standard output.
  std::string output;

  // Standard output becomes a terminal of columns.
  void outputToTerminal(int columns) {
    stdoutTerminal = true;
    stdoutColumns = columns;
  }

  bool standardOutputIsTerminal() override { return stdoutTerminal; }
  std::optional<int> standardOutputColumns() override { return stdoutColumns; }
  std::optional<int> controllingTerminalColumns() override { return controllingColumns; }
  bool standardInputIsTerminal() override { return stdinTerminal; }
  const char* terminalType() override { return term ? term->c_str() : nullptr; }
  const char* noColorSetting() override { return noColor ? noColor->c_str() : nullptr; }
  void writeOutput(const char* bytes, std::size_t count) override;
  void waitForKey(int pauseMilliseconds, std::string_view restoreBytes) override;
  [[noreturn]] void exitProcess(int status) override;

 private:
  CallLog& log_;
};

// Both halves over one call log, for tests of the whole program.
struct FakeLog {
  CallLog calls;
};
class FakeSystem : public FakeLog, public FakeFileSystem, public FakeTerminal {
 public:
  FakeSystem() : FakeFileSystem(calls), FakeTerminal(calls) {}
};

}  // namespace vorka::testing

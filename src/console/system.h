#pragma once
// The seam between the program and the operating system. Every call reports
// raw facts (byte counts, errno values, terminal sizes); what they mean for
// the program (error numbers, colours, the fit rule) is decided in pure code
// elsewhere. PosixSystem is the real implementation; the tests use a fake
// that records what was asked of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorka {

// Answer to an open for reading: a handle, or the errno that refused it.
struct OpenAnswer {
  int handle = -1;
  int error = 0;
};

// What kind of file an open handle designates (fstat).
enum class FileKind { Regular, Directory, CharacterDevice, Other };

// Answer to one read: the bytes obtained (0 at the end of the file), or the
// errno that refused it.
struct ReadAnswer {
  std::size_t count = 0;
  int error = 0;
};

// What the machine says of a serial port.
struct SerialPortAnswer {
  bool deviceExists = false;  // the device node is there
  bool hasUart = false;       // the kernel reports a UART behind it
};

class System {
 public:
  virtual ~System() = default;

  // Column count of the terminal that standard output is, 0 when the
  // terminal does not say; -1 when standard output is not a terminal.
  virtual int standardOutputTerminalColumns() = 0;
  // Column count of the controlling terminal; 0 when there is none or it
  // does not say.
  virtual int controllingTerminalColumns() = 0;
  // Whether standard input is a terminal.
  virtual bool standardInputIsTerminal() = 0;
  // The value of an environment variable, or nullptr when it is not set.
  virtual const char* environmentValue(const char* name) = 0;

  // Opens path for reading only; never creates anything. EINTR is retried.
  virtual OpenAnswer openForReading(const char* path) = 0;
  // The kind of file behind an open handle.
  virtual FileKind fileKind(int handle) = 0;
  // Whether path names an existing directory (following symbolic links).
  virtual bool isDirectory(const char* path) = 0;
  // Reads up to count bytes; EINTR is retried.
  virtual ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) = 0;
  virtual void close(int handle) = 0;
  // Fills into with the current directory; returns 0 or the errno.
  virtual int currentDirectory(std::string& into) = 0;
  // Asks, without opening or configuring it, whether serial port number
  // index (0 for the first) is there.
  virtual SerialPortAnswer serialPort(int index) = 0;

  // Writes bytes to standard output, all of them or as many as it takes;
  // a failure is ignored and never raises a signal.
  virtual void writeOutput(const char* bytes, std::size_t count) = 0;
  // Waits pauseMilliseconds, discards keys typed ahead, then waits for one
  // key press on standard input with echo and line editing off, and puts the
  // terminal's modes back. If a signal ends the wait, the modes are put back,
  // restoreBytes are written to standard output, and the signal ends the
  // process.
  virtual void waitForKey(int pauseMilliseconds, std::string_view restoreBytes) = 0;
  // Ends the process with status.
  [[noreturn]] virtual void exitProcess(int status) = 0;
};

}  // namespace vorka

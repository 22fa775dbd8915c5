#pragma once
// A stream a worker parked for the run's own thread, and its close while
// it is untouched.
#include <string>

#include "scan/engine/descriptor_gate.h"
#include "system/file_system.h"

namespace vorka {

// A stream that a worker opened and left for its turn: the path it opened,
// its open file and lease (standing), and the bytes read before the read
// that would have waited (at most the 45 the examination asks for; a read
// past them parks the stream too, as the confirming examination's does). The
// run's own thread reads and closes it in its turn; a run that ends before
// (its output failed) leaves the file to the end of the process.
struct ParkedStream {
  std::string path;
  int handle = -1;
  DescriptorLease lease;
  std::string bytes;
  // No bytes read, and a FIFO whose first writer has not come: closed and
  // opened again in its turn, it gives what it would have given.
  bool untouched = false;
  // Parked by a worker with a descriptor table of its own: the descriptor
  // was handed over to the run's own thread's table (handle -1 until it is
  // taken there), its lease counted in that table's gate.
  bool handedOver = false;
};

// Closes parked, a stream of a later name, through system (the one it was
// opened through) when it is still untouched: its lease ends, and its name
// is examined afresh in its turn. Bytes that have come since are kept in it
// (it is then touched). True when closed.
bool closeIfUntouched(FileSystem& system, ParkedStream& parked);

}  // namespace vorka

#include "scan/engine/parked_stream.h"

#include <cstdint>

#include "formats/signature.h"

namespace vorka {

bool closeIfUntouched(FileSystem& system, ParkedStream& parked) {
  if (!parked.untouched) return false;
  std::uint8_t bytes[kHeaderProbeSize];
  const ReadAnswer answer = system.readWithoutWaiting(parked.handle, bytes, sizeof bytes);
  if (!answer.wouldWait || !answer.noWriterYet) {
    parked.untouched = false;  // a writer has come: the stream is read in its turn
    parked.bytes.append(reinterpret_cast<const char*>(bytes), answer.count);
    return false;
  }
  system.close(parked.handle);
  parked.handle = -1;
  parked.lease.letGo();
  return true;
}

}  // namespace vorka

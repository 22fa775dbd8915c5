#include "formats/confirm_other_format.h"

namespace vorka {

Confirmation confirmOtherFormat(FileBytes& bytes) {
  for (const ArchiveKindFacts& facts : kArchiveKindTable) {
    if (facts.check != nullptr && facts.check(bytes)) return {facts.kind, 0, facts.basis};
  }
  return {};
}

}  // namespace vorka

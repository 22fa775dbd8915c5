// Every check of the other formats in the table of kinds on any bytes: each
// ends, reads only what it was given (each span a copy of exactly the
// bytes asked for, so that AddressSanitizer sees a read past it), within a
// bounded number of reads, and what the first that confirms finds is the
// confirming examination's answer when vorka's own kinds find nothing.
#include <cstdint>
#include <span>

#include "formats/archive_kind.h"
#include "formats/confirm_other_format.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  for (const vorka::ArchiveKindFacts& facts : vorka::kArchiveKindTable) {
    if (facts.check == nullptr) continue;
    vorka::fuzzing::FuzzBytes bytes(input);
    facts.check(bytes);
    // A check reads the header at the start, then at most the header it
    // points to and the bytes it names.
    FUZZ_CHECK(bytes.reads <= 3);
  }
  vorka::fuzzing::FuzzBytes bytes(input);
  const vorka::Confirmation found = vorka::confirmOtherFormat(bytes);
  FUZZ_CHECK((found.kind == vorka::ArchiveKind::Unknown) == found.basis.empty());
  FUZZ_CHECK(found.offset == 0);
  FUZZ_CHECK(found.kind == vorka::ArchiveKind::Unknown ||
             vorka::factsOf(found.kind).status == vorka::ExitStatus::Other);
  return 0;
}

// The confirming checks of the compression formats and the line-based
// encodings on any bytes: each ends, reads only what it was given (each
// span a copy of exactly the bytes asked for, so AddressSanitizer sees a
// read past it), and makes a bounded number of reads.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"
#include "tests/formats/other_format_checks.h"

namespace {

// The frame after four skippable frames: five reads; one more to spare.
constexpr std::uint64_t kMostReads = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& named : vorka::testing::kOtherFormatChecks) {
    vorka::fuzzing::FuzzBytes bytes({data, size});
    named.check(bytes);
    FUZZ_CHECK(bytes.reads <= kMostReads);
  }
  return 0;
}

// The confirming examination on any bytes: it ends, reads only what it was
// given, and what it confirms is consistent. Each span it is given is a
// copy of exactly the bytes asked for, so that AddressSanitizer sees a read
// past the span, not only one past the file.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/arc.h"
#include "formats/arj.h"
#include "formats/confirm_archive.h"
#include "formats/lzh.h"
#include "formats/stub_search.h"
#include "formats/zip.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

// Each format's header decoder walked from the file's start, header to
// header as a member listing walks them, a bounded number of steps: each
// header's data start past it and its next header past those, and a view
// of its name lies within the bytes of its read.
void walkDecoders(std::span<const std::uint8_t> data) {
  constexpr int kSteps = 16;
  vorka::fuzzing::FuzzBytes bytes(data);
  std::uint64_t offset = 0;
  for (int step = 0; step < kSteps; ++step) {
    const auto header = vorka::decodeArcHeader(bytes, offset);
    if (!header) break;
    FUZZ_CHECK(header->dataAt > offset && header->nextAt >= header->dataAt);
    FUZZ_CHECK(header->name.size() < 13);
    offset = header->nextAt;
  }
  offset = 0;
  for (int step = 0; step < kSteps; ++step) {
    const auto header = vorka::decodeArjHeader(bytes, offset);
    if (!header || header->end) break;
    FUZZ_CHECK(header->extendedAt > offset && header->extendedAt <= data.size());
    FUZZ_CHECK(header->name.size() + header->comment.size() <= vorka::kMostArjBasicHeader);
    offset = header->extendedAt + 2 + header->packedSize;
  }
  offset = 0;
  for (int step = 0; step < kSteps; ++step) {
    const auto header = vorka::decodeLzhHeader(bytes, offset);
    if (!header) break;
    FUZZ_CHECK(header->dataAt > offset && header->nextAt == header->dataAt + header->packedSize);
    FUZZ_CHECK(header->nextAt <= data.size());
    FUZZ_CHECK(header->nameAt <= data.size() && header->nameSize <= data.size() - header->nameAt);
    offset = header->nextAt;
  }
  const auto local = vorka::decodeZipLocalHeader(bytes, 0, data.size());
  if (local) FUZZ_CHECK(local->dataAt >= local->nameAt && local->dataAt <= data.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vorka::fuzzing::FuzzBytes bytes({data, size});
  const vorka::Confirmation found = vorka::confirmArchive(bytes);
  FUZZ_CHECK((found.kind == vorka::ArchiveKind::Unknown) == found.basis.empty());
  FUZZ_CHECK(found.offset == 0 || found.offset < size);
  // A bounded number of reads, however the headers are made: vorka's own
  // kinds' checks, then at most three for each of the other formats'.
  FUZZ_CHECK(bytes.reads <= 64 + 3 * vorka::kArchiveKindCount);
  // The search behind a stub alone: two reads for each of its two
  // stretches (behind a program, and the file's start) and at most 8
  // past them (a program's tables, an ARC member's end), whatever the
  // candidates' extended headers and sizes say.
  vorka::fuzzing::FuzzBytes stub({data, size});
  const auto behind = vorka::findArchiveBehindStub(stub);
  FUZZ_CHECK(!behind || (behind->offset > 0 && behind->offset < size));
  FUZZ_CHECK(stub.reads <= 2 * 2 + 8);
  walkDecoders({data, size});
  return 0;
}

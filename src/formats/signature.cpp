#include "formats/signature.h"

#include <algorithm>
#include <initializer_list>

#include "formats/verdict_table.h"

namespace vorka {
namespace {

// Whether the probe holds bytes at 1-based position, the whole of them.
bool holdsAt(std::span<const std::uint8_t> probe, std::size_t position,
             std::initializer_list<std::uint8_t> bytes) {
  const std::size_t start = position - 1;
  if (probe.size() < start + bytes.size()) return false;
  return std::equal(bytes.begin(), bytes.end(), probe.begin() + static_cast<std::ptrdiff_t>(start));
}

// The first ZIP version that the verdict "PkZip 2.00 Or higher" covers.
constexpr std::uint8_t kZipVersion20 = 20;

}  // namespace

VerdictId identifyFormat(std::span<const std::uint8_t> probe) {
  if (holdsAt(probe, 1, {'P'})) {
    return probe.size() >= 5 && probe[4] >= kZipVersion20 ? VerdictId::Z2 : VerdictId::Z1;
  }
  if (holdsAt(probe, 4, {'l', 'h'})) return VerdictId::LZH;
  if (holdsAt(probe, 1, {0x60, 0xEA}) || holdsAt(probe, 2, {0x60, 0xEA})) return VerdictId::ARJ;
  if (holdsAt(probe, 13, {'$', '$', '$', 0x83})) return VerdictId::PKA;
  if (holdsAt(probe, 1, {0x1A, 0x08})) return VerdictId::A6;
  return VerdictId::UNK;
}

ExitStatus exitStatusOfVerdict(VerdictId verdict) { return factsOf(verdict).status; }

}  // namespace vorka

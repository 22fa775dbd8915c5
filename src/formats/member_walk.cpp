#include "formats/member_walk.h"

#include "formats/arc_members.h"
#include "formats/arj_members.h"
#include "formats/lzh_members.h"
#include "formats/zip_members.h"

namespace vorka {

StoredTime fromUnixTime(std::uint32_t seconds) {
  // Days since 1970-01-01 to a civil date (the proleptic Gregorian
  // calendar), by eras of 400 years.
  const std::int64_t days = seconds / 86400;
  const std::uint32_t inDay = seconds % 86400;
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = shifted / 146097;
  const std::int64_t dayOfEra = shifted - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<std::uint16_t>(year),
          static_cast<std::uint8_t>(month),
          static_cast<std::uint8_t>(day),
          static_cast<std::uint8_t>(inDay / 3600),
          static_cast<std::uint8_t>(inDay / 60 % 60),
          static_cast<std::uint8_t>(inDay % 60)};
}

MemberWalk walkMembers(ArchiveKind kind, FileBytes& bytes, std::uint64_t offset, MemberSink& sink) {
  switch (factsOf(kind).family) {
    case Family::Zip:
      return walkZipMembers(bytes, offset, sink);
    case Family::Arj:
      return walkArjMembers(bytes, offset, sink);
    case Family::Lzh:
      return walkLzhMembers(bytes, offset, sink);
    case Family::Arc:
      return walkArcMembers(bytes, offset, sink);
    case Family::None:
      break;
  }
  return {};
}

}  // namespace vorka

#include "formats/arc_members.h"

namespace vorka {

MemberWalk walkArcMembers(FileBytes& bytes, std::uint64_t offset, MemberSink& sink) {
  static_cast<void>(bytes);
  static_cast<void>(offset);
  static_cast<void>(sink);
  return {};
}

}  // namespace vorka

#include "support/archive_test_row.h"

#include <cstdio>

#include "formats/archive_kind.h"
#include "formats/confirm_archive.h"
#include "formats/file_bytes.h"
#include "formats/member_test.h"
#include "formats/member_walk.h"

namespace vorka::testing {
namespace {

// A name's bytes as the table writes them: printable ASCII as itself, a
// backslash doubled, any other byte as \xHH.
std::string escaped(std::string_view name) {
  std::string text;
  for (const char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      text += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

std::string faultText(const MemberFault& fault) {
  return "member " + std::to_string(fault.index) + " " + escaped(fault.name) + ": " + fault.what;
}

// Tests each member as the walk gives it, reading its data through a file
// of its own, as the examination does.
class TestingSink final : public MemberSink {
 public:
  TestingSink(ArchiveKind kind, std::span<const std::uint8_t> contents)
      : kind_(kind), data_(contents) {}
  void member(const Member& member) override {
    archive.add(member, testMember(kind_, member, data_));
  }
  ArchiveTest archive;

 private:
  ArchiveKind kind_;
  MemoryBytes data_;
};

}  // namespace

std::string archiveTestRow(std::span<const std::uint8_t> contents) {
  MemoryBytes bytes(contents);
  const Confirmation found = confirmArchive(bytes);
  if (found.kind == ArchiveKind::Unknown) return "none\t-";
  TestingSink sink(found.kind, contents);
  sink.archive.walked(walkMembers(found.kind, bytes, found.offset, sink));
  const ArchiveTest& test = sink.archive;
  std::string fault = "-";
  if (test.damaged()) {
    fault = faultText(*test.damaged());
  } else if (!test.walkDamage().empty()) {
    fault = test.walkDamage();
  } else if (test.untested()) {
    fault = faultText(*test.untested());
  }
  return std::string(testWord(test.answer())) + "\t" + fault;
}

namespace {

class SpanLines final : public MemberSink {
 public:
  void member(const Member& member) override {
    lines += std::to_string(member.index) + "\t" + std::to_string(member.dataAt) + "\t" +
             std::to_string(member.packed) + "\n";
  }
  std::string lines;
};

}  // namespace

std::string memberDataSpans(std::span<const std::uint8_t> contents) {
  MemoryBytes bytes(contents);
  const Confirmation found = confirmArchive(bytes);
  SpanLines spans;
  if (found.kind != ArchiveKind::Unknown) walkMembers(found.kind, bytes, found.offset, spans);
  return spans.lines;
}

}  // namespace vorka::testing

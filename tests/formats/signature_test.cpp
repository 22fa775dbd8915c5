#include "formats/signature.h"

#include <gtest/gtest.h>

#include <string>

namespace vorka {
namespace {

// A probe of size bytes of filler with the given bytes at 1-based position.
std::string probe(std::size_t size, std::size_t position = 1, std::string bytes = {}) {
  std::string p(size, 'x');
  p.replace(position - 1, bytes.size(), bytes);
  return p.substr(0, size);
}

std::string with(std::string base, std::size_t position, const std::string& bytes) {
  base.replace(position - 1, bytes.size(), bytes);
  return base;
}

struct Row {
  const char* name;
  std::string probe;
  ArchiveKind verdict;
};

const std::string kPkaMark = "$$$\x83";

const Row kRows[] = {
    {"zip version 20", probe(45, 1, "PK\x03\x04\x14"), ArchiveKind::Zip2},
    {"zip version 19", probe(45, 1, "PK\x03\x04\x13"), ArchiveKind::Zip1},
    {"zip version 10", probe(45, 1, "PK\x03\x04\x0A"), ArchiveKind::Zip1},
    {"zip version 45 (zip64)", probe(45, 1, "PK\x03\x04\x2D"), ArchiveKind::Zip2},
    {"zip version 63", probe(45, 1, "PK\x03\x04\x3F"), ArchiveKind::Zip2},
    {"zip version 255", probe(45, 1, "PK\x03\x04\xFF"), ArchiveKind::Zip2},
    // Any P first is a zip; text has a fifth byte of 20 or more.
    {"a text starting with P", probe(45, 1, "Plain text"), ArchiveKind::Zip2},
    {"P with a low fifth byte", probe(45, 1, "Pxxx\x01"), ArchiveKind::Zip1},
    {"P beats lh", with(probe(45, 1, "P"), 4, "lh"), ArchiveKind::Zip2},
    {"P beats an arj mark", probe(45, 1, "P\x60\xEAx\x01"), ArchiveKind::Zip1},
    {"lower-case p is not a zip", probe(45, 1, "pK\x03\x04\x14"), ArchiveKind::Unknown},
    {"lh at 4-5", probe(45, 4, "lh"), ArchiveKind::Lzh},
    {"LH in capitals", probe(45, 4, "LH"), ArchiveKind::Unknown},
    {"lh at 3-4", probe(45, 3, "lh"), ArchiveKind::Unknown},
    {"arj mark at 1-2", probe(45, 1, "\x60\xEA"), ArchiveKind::Arj},
    {"arj mark at 2-3", probe(45, 2, "\x60\xEA"), ArchiveKind::Arj},
    {"arj mark at 3-4", probe(45, 3, "\x60\xEA"), ArchiveKind::Unknown},
    {"arj mark reversed", probe(45, 1, "\xEA\x60"), ArchiveKind::Unknown},
    {"lzh beats arj", with(probe(45, 1, "\x60\xEA"), 4, "lh"), ArchiveKind::Lzh},
    {"pka mark at 13-16", probe(45, 13, kPkaMark), ArchiveKind::Pka},
    {"pka mark at 12-15", probe(45, 12, kPkaMark), ArchiveKind::Unknown},
    {"arj beats pka", with(probe(45, 1, "\x60\xEA"), 13, kPkaMark), ArchiveKind::Arj},
    {"pka beats a6", with(probe(45, 1, "\x1A\x08"), 13, kPkaMark), ArchiveKind::Pka},
    {"a6 mark", probe(45, 1, "\x1A\x08"), ArchiveKind::Arc6},
    {"1A with another second byte", probe(45, 1, "\x1A\x09"), ArchiveKind::Unknown},
    {"1A with the version of an older arc", probe(45, 1, "\x1A\x02"), ArchiveKind::Unknown},
    // Short files: a position past the end never matches.
    {"empty file", "", ArchiveKind::Unknown},
    {"one byte P", "P", ArchiveKind::Zip1},
    {"three bytes PK3", "PK\x03", ArchiveKind::Zip1},
    {"four bytes PK34", "PK\x03\x04", ArchiveKind::Zip1},
    {"five bytes ending in 20", "PK\x03\x04\x14", ArchiveKind::Zip2},
    {"four bytes xxxl", "xxxl", ArchiveKind::Unknown},
    {"five bytes xxxlh", "xxxlh", ArchiveKind::Lzh},
    {"one byte 60", "\x60", ArchiveKind::Unknown},
    {"two bytes arj", "\x60\xEA", ArchiveKind::Arj},
    {"one byte 1A", "\x1A", ArchiveKind::Unknown},
    {"pka mark cut short", probe(15, 13, "$$$"), ArchiveKind::Unknown},
    {"pka mark ending the file", probe(16, 13, kPkaMark), ArchiveKind::Pka},
    {"44 bytes", probe(44, 1, "\x1A\x08"), ArchiveKind::Arc6},
};

TEST(Signature, VerdictTable) {
  for (const Row& row : kRows) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.probe.data());
    EXPECT_EQ(identifyFormat({bytes, row.probe.size()}), row.verdict) << row.name;
  }
}

}  // namespace
}  // namespace vorka

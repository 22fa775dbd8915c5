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
  VerdictId verdict;
};

const std::string kPkaMark = "$$$\x83";

const Row kRows[] = {
    {"zip version 20", probe(45, 1, "PK\x03\x04\x14"), VerdictId::Z2},
    {"zip version 19", probe(45, 1, "PK\x03\x04\x13"), VerdictId::Z1},
    {"zip version 10", probe(45, 1, "PK\x03\x04\x0A"), VerdictId::Z1},
    {"zip version 45 (zip64)", probe(45, 1, "PK\x03\x04\x2D"), VerdictId::Z2},
    {"zip version 63", probe(45, 1, "PK\x03\x04\x3F"), VerdictId::Z2},
    {"zip version 255", probe(45, 1, "PK\x03\x04\xFF"), VerdictId::Z2},
    // Any P first is a zip; text has a fifth byte of 20 or more.
    {"a text starting with P", probe(45, 1, "Plain text"), VerdictId::Z2},
    {"P with a low fifth byte", probe(45, 1, "Pxxx\x01"), VerdictId::Z1},
    {"P beats lh", with(probe(45, 1, "P"), 4, "lh"), VerdictId::Z2},
    {"P beats an arj mark", probe(45, 1, "P\x60\xEAx\x01"), VerdictId::Z1},
    {"lower-case p is not a zip", probe(45, 1, "pK\x03\x04\x14"), VerdictId::UNK},
    {"lh at 4-5", probe(45, 4, "lh"), VerdictId::LZH},
    {"LH in capitals", probe(45, 4, "LH"), VerdictId::UNK},
    {"lh at 3-4", probe(45, 3, "lh"), VerdictId::UNK},
    {"arj mark at 1-2", probe(45, 1, "\x60\xEA"), VerdictId::ARJ},
    {"arj mark at 2-3", probe(45, 2, "\x60\xEA"), VerdictId::ARJ},
    {"arj mark at 3-4", probe(45, 3, "\x60\xEA"), VerdictId::UNK},
    {"arj mark reversed", probe(45, 1, "\xEA\x60"), VerdictId::UNK},
    {"lzh beats arj", with(probe(45, 1, "\x60\xEA"), 4, "lh"), VerdictId::LZH},
    {"pka mark at 13-16", probe(45, 13, kPkaMark), VerdictId::PKA},
    {"pka mark at 12-15", probe(45, 12, kPkaMark), VerdictId::UNK},
    {"arj beats pka", with(probe(45, 1, "\x60\xEA"), 13, kPkaMark), VerdictId::ARJ},
    {"pka beats a6", with(probe(45, 1, "\x1A\x08"), 13, kPkaMark), VerdictId::PKA},
    {"a6 mark", probe(45, 1, "\x1A\x08"), VerdictId::A6},
    {"1A with another second byte", probe(45, 1, "\x1A\x09"), VerdictId::UNK},
    {"1A with the version of an older arc", probe(45, 1, "\x1A\x02"), VerdictId::UNK},
    // Short files: a position past the end never matches.
    {"empty file", "", VerdictId::UNK},
    {"one byte P", "P", VerdictId::Z1},
    {"three bytes PK3", "PK\x03", VerdictId::Z1},
    {"four bytes PK34", "PK\x03\x04", VerdictId::Z1},
    {"five bytes ending in 20", "PK\x03\x04\x14", VerdictId::Z2},
    {"four bytes xxxl", "xxxl", VerdictId::UNK},
    {"five bytes xxxlh", "xxxlh", VerdictId::LZH},
    {"one byte 60", "\x60", VerdictId::UNK},
    {"two bytes arj", "\x60\xEA", VerdictId::ARJ},
    {"one byte 1A", "\x1A", VerdictId::UNK},
    {"pka mark cut short", probe(15, 13, "$$$"), VerdictId::UNK},
    {"pka mark ending the file", probe(16, 13, kPkaMark), VerdictId::PKA},
    {"44 bytes", probe(44, 1, "\x1A\x08"), VerdictId::A6},
};

TEST(Signature, VerdictTable) {
  for (const Row& row : kRows) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.probe.data());
    EXPECT_EQ(identifyFormat({bytes, row.probe.size()}), row.verdict) << row.name;
  }
}

}  // namespace
}  // namespace vorka

// The confirming checks of the compression formats and the line-based
// encodings, on files made by the real tools and on near-misses made from
// them (fixtures/other/README.md says how each was made and which reader
// confirmed it): every check runs on every fixture, and a file is
// confirmed by its own format's check and by no other; a near-miss by
// none. Then the bounds of the text checks: how far they look for the
// opening line, and a body that runs past what they read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/text_encodings.h"
#include "other_format_checks.h"
#include "tab_fields.h"

namespace vorka {
namespace {

const std::filesystem::path kOther = std::filesystem::path(VORKA_FIXTURES_ROOT) / "other";

// The most reads one check makes: the frame after four skippable frames.
constexpr int kMostReads = 6;

// A file in memory that counts the reads made of it.
class CountedBytes final : public FileBytes {
 public:
  explicit CountedBytes(std::span<const std::uint8_t> bytes) : file_(bytes) {}
  std::uint64_t size() const override { return file_.size(); }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    ++reads;
    return file_.at(offset, count);
  }
  int reads = 0;

 private:
  MemoryBytes file_;
};

std::string contentsOf(const std::string& name) {
  std::ifstream in(kOther / name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << "no fixture " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The words of the checks that confirm the file, in the table's order,
// or "-" for none.
std::string confirmingChecks(const std::string& contents) {
  std::string words;
  for (const auto& [word, check] : testing::kOtherFormatChecks) {
    CountedBytes bytes(bytesOf(contents));
    if (check(bytes)) words += (words.empty() ? "" : " ") + std::string(word);
    EXPECT_LE(bytes.reads, kMostReads) << word;
  }
  return words.empty() ? "-" : words;
}

TEST(OtherHeaders, EachFixtureIsConfirmedByItsOwnCheckAlone) {
  std::ifstream table(kOther / "expected.tsv");
  ASSERT_TRUE(table.is_open());
  std::string line;
  std::getline(table, line);
  ASSERT_EQ(line, "file\tformat");
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> row = testing::fieldsOf(line);
    ASSERT_EQ(row.size(), 2U) << "not a row of 2 fields: " << line;
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(confirmingChecks(contentsOf(row[0])), row[1]);
  }
}

bool uuencoded(const std::string& text) {
  MemoryBytes bytes(bytesOf(text));
  return isUuencodeFile(bytes);
}

// Lines of text before the body, at least size bytes of them.
std::string leadingText(std::size_t size) {
  std::string text;
  while (text.size() < size)
    text += "X-Header: a line of mail headers before the body\n";
  return text;
}

TEST(OtherHeaders, TheOpeningLineIsLookedForWithinTheFirst16KiB) {
  const std::string body = contentsOf("words.uue");
  EXPECT_TRUE(uuencoded(leadingText(16 * 1024 - 100) + body));
  EXPECT_FALSE(uuencoded(leadingText(16 * 1024 + 1) + body));
}

TEST(OtherHeaders, ABodyRunningPastTheFirst64KiBIsJudgedByWhatTheyHold) {
  const std::string uue = contentsOf("words.uue");
  const std::size_t firstData = uue.find('\n') + 1;
  const std::string dataLine = uue.substr(firstData, uue.find('\n', firstData) + 1 - firstData);
  std::string longBody = uue.substr(0, firstData);
  while (longBody.size() < 70 * 1024)
    longBody += dataLine;
  EXPECT_TRUE(uuencoded(longBody + "`\nend\n"));
  // Cut after a whole line within the first 64 KiB, the same body has no
  // end.
  EXPECT_FALSE(uuencoded(longBody.substr(0, firstData + 600 * dataLine.size())));
  // A line past the first lines that is no encoded line, within them.
  std::string broken = longBody;
  broken.insert(firstData + 10 * dataLine.size(), "not an encoded line\n");
  EXPECT_FALSE(uuencoded(broken));
}

}  // namespace
}  // namespace vorka

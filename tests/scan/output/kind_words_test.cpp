// The kind words written outside the table of kinds (the help, the manual
// page, the bash completion, the --only refusal) agree with the table: a
// kind added to it and to none of them, or a word retyped wrong in one,
// fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "formats/archive_kind.h"
#include "scan/names/scan_options.h"
#include "scan/output/scan_help.h"

namespace vorka {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every word --only takes but error-N: the kinds' words, the families'
// words, and the words of the records of no kind.
std::set<std::string> onlyWords() {
  std::set<std::string> words = {"missing", "error", "usage", "archive", "compressed"};
  for (const ArchiveKindFacts& kind : kArchiveKindTable)
    words.emplace(kind.word);
  for (const FamilyFacts& family : kFamilyTable)
    words.emplace(family.word);
  return words;
}

std::set<std::string> wordsOf(std::string_view text, std::string_view separator) {
  std::set<std::string> words;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    if (end != 0) words.emplace(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + separator.size());
  }
  return words;
}

// The help's FORMAT sentence: each kind's word and status in the table's
// order, a kind of the confirming examination alone after "with --deep";
// the other formats' words after their one status, in the table's order.
TEST(KindWords, TheHelpListsEveryKind) {
  std::string expected = "FORMAT is ";
  std::string others;
  for (const ArchiveKindFacts& kind : kArchiveKindTable) {
    if (kind.status == ExitStatus::Other) {
      others += others.empty() ? "with --deep another archive or compressed file (15): " : ", ";
      others += kind.word;
      continue;
    }
    if (kind.kind == ArchiveKind::Unknown) expected += others + "; ";
    if (!kind.bySignature) expected += "with --deep ";
    expected += std::string(kind.word) + " (" + std::to_string(valueOf(kind.status)) + "), ";
  }
  expected += "missing (99)";
  std::string help(kScanHelp);
  std::replace(help.begin(), help.end(), '\n', ' ');
  EXPECT_NE(help.find(expected), std::string::npos) << expected;
}

// The manual's list of the FORMAT words, ".B word" and a line starting with
// the status, in the table's order, before missing.
TEST(KindWords, TheManualListsEveryKind) {
  const std::string manual = fileText(VORKA_SOURCE_DIR "/doc/vorka-scan.1");
  const std::size_t list = manual.find("one of:\n.TP 10\n");
  ASSERT_NE(list, std::string::npos);
  const std::size_t end = manual.find(".B missing\n", list);
  ASSERT_NE(end, std::string::npos);
  const std::string section = manual.substr(list, end - list);
  // Each ".B word" line whose next line starts with a number.
  std::string found;
  std::istringstream lines(section);
  std::string line;
  std::string word;
  while (std::getline(lines, line)) {
    if (!word.empty() && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      found += word + " " + line.substr(0, line.find_first_not_of("0123456789")) + "\n";
    }
    word = line.starts_with(".B ") && line.find(' ', 3) == std::string::npos ? line.substr(3) : "";
  }
  std::string expected;
  for (const ArchiveKindFacts& kind : kArchiveKindTable) {
    expected += std::string(kind.word) + " " + std::to_string(valueOf(kind.status)) + "\n";
  }
  EXPECT_EQ(found, expected);
}

// The completion offers for --only every word it takes, and no other.
TEST(KindWords, TheCompletionOffersEveryWordOfOnly) {
  // The list is set on one line and may go on with += on the next ones.
  std::istringstream completion(fileText(VORKA_SOURCE_DIR "/completion/vorka-scan"));
  std::string listed;
  bool set = false;
  for (std::string line; std::getline(completion, line);) {
    const bool first = line.starts_with("_vorka_scan_kinds=\"");
    const bool more = line.starts_with("_vorka_scan_kinds+=\"");
    if (!(first || (more && set))) continue;
    set = true;
    const std::size_t from = line.find('"') + 1;
    const std::size_t to = line.find('"', from);
    ASSERT_NE(to, std::string::npos) << line;
    listed += line.substr(from, to - from) + " ";
  }
  ASSERT_TRUE(set);
  EXPECT_EQ(wordsOf(listed, " "), onlyWords());
}

// --only takes every word, in any case, and its refusal lists them, the
// test's answers last.
TEST(KindWords, OnlyTakesEveryWordAndItsRefusalListsThem) {
  for (const std::string& word : onlyWords()) {
    EXPECT_TRUE(isSelectableKind(word)) << word;
    std::string upper = word;
    for (char& c : upper)
      c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    EXPECT_TRUE(isSelectableKind(upper)) << upper;
  }
  const char* const arguments[] = {"vorka-scan", "--only=none", "x"};
  const ScanOptions options = parseScanOptions(3, arguments);
  ASSERT_EQ(options.action, ScanAction::UsageError);
  const std::size_t open = options.problem.find("(");
  ASSERT_NE(open, std::string::npos);
  std::string listed = options.problem.substr(open + 1);
  listed = listed.substr(0, listed.find(')'));
  // The test's answers come last, after the words it takes without --test.
  const std::string_view withTest = "; with --test ";
  const std::size_t answers = listed.find(withTest);
  ASSERT_NE(answers, std::string::npos) << listed;
  EXPECT_EQ(wordsOf(std::string_view(listed).substr(answers + withTest.size()), ", "),
            (std::set<std::string>{"intact", "damaged", "encrypted", "unsupported"}));
  std::set<std::string> words = wordsOf(std::string_view(listed).substr(0, answers), ", ");
  EXPECT_EQ(words.erase("error-N"), 1u);
  EXPECT_EQ(words, onlyWords());
}

}  // namespace
}  // namespace vorka

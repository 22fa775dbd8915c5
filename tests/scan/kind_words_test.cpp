// The kind words written outside the table of kinds (the help, the manual
// page, the bash completion, the --only refusal) agree with the table: a
// kind added to it and to none of them, or a word retyped wrong in one,
// fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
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
  std::set<std::string> words = {"missing", "error", "usage"};
  for (const ArchiveKindFacts& kind : kArchiveKindTable) words.emplace(kind.word);
  for (const FamilyFacts& family : kFamilyTable) words.emplace(family.word);
  return words;
}

std::set<std::string> wordsOf(const std::string& text, const std::regex& separator) {
  std::set<std::string> words;
  for (std::sregex_token_iterator it(text.begin(), text.end(), separator, -1), end; it != end;
       ++it) {
    if (!it->str().empty()) words.insert(it->str());
  }
  return words;
}

// The help's FORMAT sentence: each kind's word and status in the table's
// order, a kind of the confirming examination alone after "with --deep".
TEST(KindWords, TheHelpListsEveryKind) {
  std::string expected = "FORMAT is ";
  for (const ArchiveKindFacts& kind : kArchiveKindTable) {
    if (!kind.bySignature) expected += "with --deep ";
    expected += std::string(kind.word) + " (" + std::to_string(valueOf(kind.status)) + "), ";
  }
  expected += "missing (99)";
  const std::string help = std::regex_replace(std::string(kScanHelp), std::regex("\n"), " ");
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
  std::string found;
  const std::regex entry(R"(\.B ([a-z0-9]+)\n([0-9]+))");
  for (std::sregex_iterator it(section.begin(), section.end(), entry), stop; it != stop; ++it) {
    found += (*it)[1].str() + " " + (*it)[2].str() + "\n";
  }
  std::string expected;
  for (const ArchiveKindFacts& kind : kArchiveKindTable) {
    expected += std::string(kind.word) + " " + std::to_string(valueOf(kind.status)) + "\n";
  }
  EXPECT_EQ(found, expected);
}

// The completion offers for --only every word it takes, and no other.
TEST(KindWords, TheCompletionOffersEveryWordOfOnly) {
  const std::string completion = fileText(VORKA_SOURCE_DIR "/completion/vorka-scan");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(completion, match, std::regex("_vorka_scan_kinds=\"([^\"]*)\"")));
  EXPECT_EQ(wordsOf(match[1].str(), std::regex(" ")), onlyWords());
}

// --only takes every word, in any case, and its refusal lists them.
TEST(KindWords, OnlyTakesEveryWordAndItsRefusalListsThem) {
  for (const std::string& word : onlyWords()) {
    EXPECT_TRUE(isSelectableKind(word)) << word;
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    EXPECT_TRUE(isSelectableKind(upper)) << upper;
  }
  const char* const arguments[] = {"vorka-scan", "--only=none", "x"};
  const ScanOptions options = parseScanOptions(3, arguments);
  ASSERT_EQ(options.action, ScanAction::UsageError);
  const std::size_t open = options.problem.find("(");
  ASSERT_NE(open, std::string::npos);
  std::string listed = options.problem.substr(open + 1);
  listed = listed.substr(0, listed.find(')'));
  std::set<std::string> words = wordsOf(listed, std::regex(", "));
  EXPECT_EQ(words.erase("error-N"), 1u);
  EXPECT_EQ(words, onlyWords());
}

}  // namespace
}  // namespace vorka

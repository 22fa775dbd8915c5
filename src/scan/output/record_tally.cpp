#include "scan/output/record_tally.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string_view>

#include "failures/error_number.h"
#include "scan/output/json_text.h"

namespace vorka {
namespace {

// The kind word of each count, in RecordTally's order.
constexpr std::array<std::string_view, RecordTally::kKindCount> kKindWords = [] {
  std::array<std::string_view, RecordTally::kKindCount> words{};
  for (std::size_t at = 0; at < kArchiveKindCount; ++at)
    words[at] = kArchiveKindTable[at].word;
  words[kArchiveKindCount] = "missing";
  words[kArchiveKindCount + 1] = "usage";
  return words;
}();

static_assert(std::all_of(std::begin(kErrorMessageTexts), std::end(kErrorMessageTexts),
                          [](const ErrorMessageText& entry) {
                            return numberOf(entry.number) >= 1 &&
                                   numberOf(entry.number) <= RecordTally::kLastErrorNumber;
                          }),
              "every error number has a count of its own");

// The positions of the kinds counted, the most frequent first, a tie in
// the order of the kinds.
std::array<std::size_t, RecordTally::kKindCount> byFrequency(
    const std::array<std::uint64_t, RecordTally::kKindCount>& counts) {
  std::array<std::size_t, RecordTally::kKindCount> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
  return order;
}

}  // namespace

void RecordTally::add(const ScanRecord& record) {
  if (record.test) ++answers_[static_cast<std::size_t>(*record.test)];
  if (record.error != 0) {
    if (record.error >= 1 && record.error <= kLastErrorNumber) ++errors_[record.error];
    return;
  }
  switch (record.format) {
    case RecordFormat::Archive:
      ++kinds_[static_cast<std::size_t>(record.kind)];
      return;
    case RecordFormat::Missing:
      ++kinds_[kArchiveKindCount];
      return;
    case RecordFormat::Usage:
      ++kinds_[kArchiveKindCount + 1];
      return;
    case RecordFormat::Error:
      break;
  }
}

std::uint64_t RecordTally::total() const {
  return std::accumulate(kinds_.begin(), kinds_.end(), std::uint64_t{0}) +
         std::accumulate(errors_.begin(), errors_.end(), std::uint64_t{0});
}

void RecordTally::appendLines(std::string& into) const {
  for (const std::size_t kind : byFrequency(kinds_)) {
    if (kinds_[kind] == 0) break;
    into += std::to_string(kinds_[kind]);
    into += '\t';
    into += kKindWords[kind];
    into += '\n';
  }
  for (std::int32_t number = 1; number <= kLastErrorNumber; ++number) {
    if (errors_[number] == 0) continue;
    into += std::to_string(errors_[number]);
    into += "\terror-";
    into += std::to_string(number);
    into += '\t';
    into += errorReason(static_cast<ErrorNumber>(number));
    into += '\n';
  }
  for (std::size_t answer = 0; tests_ && answer < answers_.size(); ++answer) {
    if (answers_[answer] == 0) continue;
    into += std::to_string(answers_[answer]);
    into += "\ttest\t";
    into += testWord(static_cast<TestAnswer>(answer));
    into += '\n';
  }
  into += std::to_string(total());
  into += "\ttotal\n";
}

void RecordTally::appendJson(std::string& into) const {
  into += "{\"total\":";
  into += std::to_string(total());
  into += ",\"kinds\":{";
  const char* separator = "";
  for (const std::size_t kind : byFrequency(kinds_)) {
    if (kinds_[kind] == 0) break;
    into += separator;
    into += '"';
    into += kKindWords[kind];
    into += "\":";
    into += std::to_string(kinds_[kind]);
    separator = ",";
  }
  into += "},\"errors\":[";
  separator = "";
  for (std::int32_t number = 1; number <= kLastErrorNumber; ++number) {
    if (errors_[number] == 0) continue;
    into += separator;
    into += "{\"format\":\"error-";
    into += std::to_string(number);
    into += "\",\"error\":";
    into += std::to_string(number);
    into += ",\"reason\":";
    appendJsonString(into, errorReason(static_cast<ErrorNumber>(number)));
    into += ",\"count\":";
    into += std::to_string(errors_[number]);
    into += '}';
    separator = ",";
  }
  into += ']';
  if (tests_) {
    into += ",\"tests\":{";
    separator = "";
    for (std::size_t answer = 0; answer < answers_.size(); ++answer) {
      if (answers_[answer] == 0) continue;
      into += separator;
      into += '"';
      into += testWord(static_cast<TestAnswer>(answer));
      into += "\":";
      into += std::to_string(answers_[answer]);
      separator = ",";
    }
    into += '}';
  }
  into += "}\n";
}

}  // namespace vorka

#pragma once
// The counts of --count: how many records of each kind a run kept, in a
// fixed table whatever the number of names, and the lines or the JSON
// object that tell them at the end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/archive_kind.h"
#include "scan/record/scan_record.h"

namespace vorka {

class RecordTally {
 public:
  // The kind words counted, in the order that breaks a tie of counts: the
  // archive kinds (zip2 ... unknown), then missing and usage.
  static constexpr std::size_t kKindCount = kArchiveKindCount + 2;
  // Error numbers counted: 1 to kLastErrorNumber, each apart.
  static constexpr std::int32_t kLastErrorNumber = 255;

  // A run that tests members (--test): the answers of the tests are
  // counted too, and told after the errors.
  explicit RecordTally(bool tests = false) : tests_(tests) {}

  // Counts record: an error by its number, any other by its kind word. A
  // record of neither (no vorka record is) is not counted. A record with a
  // test's answer counts that answer too.
  void add(const ScanRecord& record);

  // Appends the counts to into, as lines: COUNT<TAB>KIND<LF> for each kind
  // counted, the most frequent first (a tie in the order of the kinds),
  // then COUNT<TAB>error-NN<TAB>REASON<LF> for each error number counted,
  // by number, REASON that number's reason in words (errorReason), then
  // with tests COUNT<TAB>test<TAB>ANSWER<LF> for each answer counted
  // (intact, damaged, encrypted, unsupported, in that order), and last
  // COUNT<TAB>total<LF>, every record counted (0<TAB>total alone when
  // nothing was).
  void appendLines(std::string& into) const;
  // Appends the counts to into as one JSON object on a line:
  // {"total":N,"kinds":{KIND:COUNT,...},"errors":[{"format":"error-NN",
  // "error":NN,"reason":REASON,"count":COUNT},...]}, the kinds and the
  // errors in the order of appendLines, N every record counted; with tests
  // "tests":{ANSWER:COUNT,...} last, the answers counted in that order.
  void appendJson(std::string& into) const;
  // Every record counted.
  std::uint64_t total() const;

 private:
  std::array<std::uint64_t, kKindCount> kinds_{};
  std::array<std::uint64_t, kLastErrorNumber + 1> errors_{};  // by number; 0 unused
  bool tests_;
  std::array<std::uint64_t, 4> answers_{};  // by TestAnswer
};

}  // namespace vorka

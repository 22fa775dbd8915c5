#pragma once
// The test of every member of one archive, as a row of the test's fixture
// table (fixtures/test/expected.tsv) writes it: "ANSWER\tFAULT", the
// archive's answer and the member or the walk's damage that makes it ("-"
// for none). Shared by the table's test and the differential tests' tool.
#include <cstdint>
#include <span>
#include <string>

namespace vorka::testing {

// The row of the archive in contents, or "none\t-" when the confirming
// examination confirms no archive there.
std::string archiveTestRow(std::span<const std::uint8_t> contents);

// Where each member's packed data lie in contents: "INDEX\tAT\tPACKED"
// a line, for the differential tests to change a byte inside them.
std::string memberDataSpans(std::span<const std::uint8_t> contents);

}  // namespace vorka::testing

// The signature tests on any probe of 0 to 45 bytes, through the whole
// program: exactly one verdict, and its status agrees with its words.
#include <cstdint>
#include <string>

#include "formats/signature.h"
#include "fuzz/fuzz_check.h"
#include "support/run_with_fake.h"
#include "vorka/program_messages.h"

namespace {

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > vorka::kHeaderProbeSize) return -1;
  vorka::testing::FakeSystem system;
  system.files["f"] =
      vorka::testing::FakeFile(std::string(reinterpret_cast<const char*>(data), size));
  const int status = vorka::testing::runWithFake(system, {"f"});
  const std::string& out = system.output;

  const int verdicts = startsWith(out, "PkZip 2.00 Or higher .ZIP'ed F") +
                       startsWith(out, "PkZip 1.10 Or lower .ZIP'ed F") +
                       endsWith(out, "File Format Is: LHArc (.LZH)\r\n") +
                       endsWith(out, "File Format Is: ARJ 2.xx (.ARJ)\r\n") +
                       endsWith(out, "File Format Is: PkWare's .ARC\r\n") +
                       endsWith(out, "File Format Is: ARC Version 6.0 .ARC File\r\n") +
                       endsWith(out, "File Format Is: UnKnown!!\r\n");
  FUZZ_CHECK(verdicts == 1);
  switch (status) {
    case 0:
      FUZZ_CHECK(startsWith(out, "PkZip 2.00"));
      break;
    case 1:
      FUZZ_CHECK(startsWith(out, "PkZip 1.10"));
      break;
    case 10:
      FUZZ_CHECK(endsWith(out, "(.LZH)\r\n"));
      break;
    case 11:
      FUZZ_CHECK(endsWith(out, "(.ARJ)\r\n"));
      break;
    case 12:
      FUZZ_CHECK(endsWith(out, "PkWare's .ARC\r\n"));
      break;
    case 13:
      FUZZ_CHECK(endsWith(out, "6.0 .ARC File\r\n"));
      break;
    case 98:
      FUZZ_CHECK(endsWith(out, "UnKnown!!\r\n"));
      break;
    default:
      FUZZ_CHECK(false);
  }
  FUZZ_CHECK((size > 0 && data[0] == 'P') == (status <= 1));
  const auto verdict = vorka::identifyFormat({data, size});
  FUZZ_CHECK(vorka::valueOf(vorka::factsOf(verdict).status) == status);
  return 0;
}

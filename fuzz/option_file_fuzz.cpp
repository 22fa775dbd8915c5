// The options of a file VORKA_SCAN_CONFIG names, for any bytes the file
// holds: its lines split as the file's arguments are, and the run's
// options put together from them and a command line of one name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "scan/names/option_file.h"
#include "support/fake_system.h"

namespace {

// No byte a terminal would act on: what the run writes of the file.
bool printable(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> arguments;
  const std::string problem = vorka::optionFileArguments(text, arguments);
  for (const std::string& argument : arguments) {
    FUZZ_CHECK(!argument.empty() && argument.front() != '#' && argument != "--");
    FUZZ_CHECK(argument.find('\n') == std::string::npos);
    FUZZ_CHECK(argument.find_first_of(" \t\r") != 0);
    FUZZ_CHECK(argument.find_last_of(" \t\r") != argument.size() - 1);
  }

  vorka::testing::CallLog log;
  vorka::testing::FakeFileSystem files(log);
  files.files["/data/options"] = vorka::testing::FakeFile{text};
  const char* const argv[] = {"vorka-scan", "a"};
  const vorka::ConfiguredOptions configured(2, argv, "/data/options", files);
  FUZZ_CHECK(files.openCount() == 0);
  FUZZ_CHECK(configured.readFailure().empty() == (size <= vorka::kMostOptionFileBytes));
  if (!configured.readFailure().empty()) return 0;
  const vorka::ScanOptions& options = configured.options();
  if (!problem.empty()) FUZZ_CHECK(options.action == vorka::ScanAction::UsageError);
  if (options.action == vorka::ScanAction::UsageError) {
    FUZZ_CHECK(printable(options.problem));
    // The command line of one name is no usage error of its own: the
    // problem is the file's, and names it.
    FUZZ_CHECK(options.problem.starts_with("VORKA_SCAN_CONFIG '/data/options': "));
  } else {
    // The file holds no name, --help or --version: the command line's name
    // alone, and a scan.
    FUZZ_CHECK(options.action == vorka::ScanAction::Scan);
    FUZZ_CHECK(options.names.size() == 1 && options.names.front() == "a");
  }
  return 0;
}

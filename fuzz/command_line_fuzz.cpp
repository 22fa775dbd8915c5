// The command tail to commandText and the name as typed, for any arguments.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "rules/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input split at zero bytes gives the arguments (none can hold one).
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv = {"vorka"};
  if (size > 0) {
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
  }
  const std::string tail = vorka::rawCommandTail(static_cast<int>(argv.size()), argv.data());

  const std::string text = vorka::makeCommandText(tail);
  FUZZ_CHECK(text.empty() || text.front() != ' ');
  const std::size_t dropped = tail.size() - text.size();
  FUZZ_CHECK(tail.find_first_not_of(' ') == (text.empty() ? std::string::npos : dropped));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char typed = tail[dropped + i];
    const char upper = typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 32) : typed;
    FUZZ_CHECK(text[i] == upper);
  }

  const std::string_view name = vorka::trimmedName(tail);
  FUZZ_CHECK(vorka::isBlank(text) == name.empty());
  FUZZ_CHECK(name.empty() || (name.front() != ' ' && name.back() != ' '));
  return 0;
}

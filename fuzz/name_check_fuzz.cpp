// The name check on any name: it never fails to decide, and it gives a pass
// or one of its own error numbers; a refusal's part is a part of the name.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "examine/examination.h"
#include "failures/run_time_error.h"
#include "fuzz/fuzz_check.h"
#include "rules/name_check.h"
#include "support/fake_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the scene: the current directory and the ports.
  const std::uint8_t scene = data[0];
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

  vorka::testing::FakeSystem system;
  static const char* const kDirectories[] = {"/", "/home/user", "/a/.b/c.d.e", "/x/y/z/w"};
  system.cwd = kDirectories[scene & 3];
  system.cwdError = (scene & 4) != 0 ? ENOENT : 0;
  system.ports[0] = {(scene & 8) != 0, (scene & 16) != 0};
  system.ports[1] = {(scene & 32) != 0, (scene & 64) != 0};

  // The examination of the name as a command tail: the check (with the
  // current directory it asks for) refuses it with one of its own numbers,
  // or lets it through to the open.
  int number = 0;
  vorka::OpenFile file(system);
  const vorka::Outcome outcome = vorka::examineName(system, name, file);
  if (outcome.kind == vorka::OutcomeKind::Failure &&
      (outcome.failure.site == vorka::RaiseSite::NameCheck ||
       outcome.failure.site == vorka::RaiseSite::CurrentDirectory)) {
    number = numberOf(outcome.failure.errorNumber);
  }
  FUZZ_CHECK(number == 0 || number == 54 || number == 64 || number == 68);

  const std::optional<vorka::NameRefusal> path = vorka::checkPathName(system.cwd, name);
  // A refusal names its rule, and its part lies within the name.
  if (path) {
    FUZZ_CHECK(path->rule != vorka::NameRule::None);
    const std::string_view whole(name);
    FUZZ_CHECK(path->part.data() >= whole.data() &&
               path->part.data() + path->part.size() <= whole.data() + whole.size());
  }
  // A name that passes holds no byte the check refuses.
  if (number == 0) {
    for (char c : name)
      FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  }
  return 0;
}

#include "support/run_with_fake.h"

#include "vorka/program.h"

namespace vorka::testing {

int runWithFake(FakeSystem& system, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"vorka"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  try {
    runProgram(system, system, static_cast<int>(argv.size() - 1), argv.data());
  } catch (const FakeExit& exit) {
    return exit.status;
  }
}

}  // namespace vorka::testing

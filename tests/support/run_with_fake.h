#pragma once
// The whole vorka program on the fake system.
#include <string>
#include <vector>

#include "support/fake_system.h"

namespace vorka::testing {

// Runs the program on system with the given arguments (without the program
// name) and returns its exit status.
int runWithFake(FakeSystem& system, const std::vector<std::string>& arguments);

}  // namespace vorka::testing

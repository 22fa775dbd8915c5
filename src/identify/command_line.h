#pragma once
// The command tail and the two names made from it: commandText, which every
// message shows, and the name as typed, which is checked and opened.
#include <string>
#include <string_view>

namespace vorka {

// The raw command tail: the arguments after the program name joined by
// single spaces, bytes unchanged, ending before the first carriage return.
// No arguments give an empty tail.
std::string rawCommandTail(int argumentCount, const char* const* arguments);

// commandText: the tail with its leading spaces (0x20 only) dropped and the
// letters a-z raised to A-Z; every other byte, trailing spaces included, is
// kept as it is.
std::string makeCommandText(std::string_view rawTail);

// Whether text holds nothing but spaces (0x20). A tab is not blank.
bool isBlank(std::string_view text);

// The name as typed: the tail without its leading and trailing spaces, in
// its original case.
std::string_view nameAsTyped(std::string_view rawTail);

}  // namespace vorka

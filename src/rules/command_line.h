#pragma once
// The command tail and the names made from it: commandText, which every
// message shows, and the names that may be opened.
#include <string>
#include <string_view>

namespace vorka {

// The raw command tail: the arguments after the program name joined by
// single spaces, every byte kept (a carriage return is a byte of the name
// like any other). No arguments give an empty tail.
std::string rawCommandTail(int argumentCount, const char* const* arguments);

// commandText: the tail with its leading spaces (0x20 only) dropped and the
// letters a-z raised to A-Z; every other byte, trailing spaces included, is
// kept as it is.
std::string makeCommandText(std::string_view rawTail);

// Whether text holds nothing but spaces (0x20). A tab or a carriage return
// is not blank.
bool isBlank(std::string_view text);

// The tail without its leading and trailing spaces, in its original case:
// the name that is opened unless a file of the tail's exact name exists.
std::string_view trimmedName(std::string_view rawTail);

}  // namespace vorka

#pragma once
// Which of the name rules refused a name (error 64), and the part of the
// name it refused: the facts a report needs to say why, beside the error
// number that the rules give either way.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/table_order.h"

namespace vorka {

enum class NameRule : std::uint8_t {
  None,              // no rule refused the name
  ControlCharacter,  // a part holds a byte from 0x01 to 0x1F
  RefusedCharacter,  // a part holds one of " + , : ; < = > [ ] |
  HiddenDirectory,   // a part before the last begins with a dot (not . or ..)
  HiddenFile,        // the last part begins with a dot (not . or ..)
  TwoDots,           // a part holds a second dot
  Wildcard,          // the last part holds * or ?
  AboveTheTop,       // a .. with no part before it to leave: above the top directory
  PathTooLong,       // the path built from the parts is over 4095 bytes
  SerialSettings,    // the settings after COM1: or COM2: cannot be read
  NulByte,           // a NUL byte, which no path the kernel is asked for can hold
};

inline constexpr std::size_t kNameRuleCount = 11;

// Each rule in words, as a record's reason begins and the end-of-run count
// names it, and whether a name it refuses is a path that --posix-names
// examines (a NUL byte is refused as a path too).
struct NameRuleFacts {
  NameRule rule;
  std::string_view words;
  bool examinedAsPath;
};

inline constexpr std::array<NameRuleFacts, kNameRuleCount> kNameRuleFacts = {{
    {NameRule::None, "", false},
    {NameRule::ControlCharacter, "a control character", true},
    {NameRule::RefusedCharacter, "a character the rules refuse", true},
    {NameRule::HiddenDirectory, "a hidden directory", true},
    {NameRule::HiddenFile, "a hidden file", true},
    {NameRule::TwoDots, "a part with two dots", true},
    {NameRule::Wildcard, "a wildcard in the last part", true},
    {NameRule::AboveTheTop, "a \"..\" above the top directory", true},
    {NameRule::PathTooLong, "a path longer than 4095 bytes", true},
    {NameRule::SerialSettings, "serial port settings the rules cannot read", true},
    {NameRule::NulByte, "a NUL byte, which no path can hold", false},
}};
static_assert(holdsRowsInOrderOf(kNameRuleFacts, &NameRuleFacts::rule, kNameRuleCount));

constexpr std::size_t indexOf(NameRule rule) { return static_cast<std::size_t>(rule); }
constexpr const NameRuleFacts& factsOf(NameRule rule) { return kNameRuleFacts[indexOf(rule)]; }

// A refusal by the name rules: the rule, and what it refused in the name
// that was examined.
struct NameRefusal {
  NameRule rule = NameRule::None;
  // The refused byte of ControlCharacter, RefusedCharacter and Wildcard
  // (the first such byte of the part); 0 for the other rules.
  unsigned char character = 0;
  // The refused part, a view into the name that was examined (valid while
  // it is): the path component of the part rules, the name up to and
  // including the .. of AboveTheTop, the settings of SerialSettings, the
  // whole name of PathTooLong and NulByte.
  std::string_view part;
  // Of PathTooLong: the bytes of the path built from the top directory.
  std::size_t pathLength = 0;
};

}  // namespace vorka

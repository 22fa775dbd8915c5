#include "scan/record/member_fault_text.h"

#include "text/code_page_437.h"

namespace vorka {

std::string storedNameText(std::span<const std::uint8_t> name, NameCoding coding) {
  std::string text;
  if (coding == NameCoding::CodePage437) {
    appendCodePage437AsUtf8(text, name);
  } else {
    text.assign(name.begin(), name.end());
  }
  return text;
}

std::string memberFaultText(const MemberFault& fault) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(fault.name.data());
  return "member " + std::to_string(fault.index) + " \"" +
         storedNameText({bytes, fault.name.size()}, fault.coding) + "\": " + fault.what;
}

}  // namespace vorka

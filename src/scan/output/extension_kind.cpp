#include "scan/output/extension_kind.h"

namespace vorka {

ExtensionAgreement extensionAgreement(std::string_view, std::string_view) {
  return ExtensionAgreement::Unnamed;
}

}  // namespace vorka

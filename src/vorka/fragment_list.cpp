#include "vorka/fragment_list.h"

#include "vorka/console_writer.h"

namespace vorka {

void printMessage(ConsoleWriter& writer, Message message, const MessageValues& values) {
  for (const Fragment& fragment : message) {
    if (fragment.colour != kKeepColour) writer.setColour(fragment.colour);
    switch (fragment.slot) {
      case Slot::Text:
        writer.writeText(fragment.text, fragment.lineEnd);
        break;
      case Slot::Name:
        writer.writeText(values.name, fragment.lineEnd);
        break;
      case Slot::ErrorNumber:
        writer.writeNumber(values.errorNumber, fragment.lineEnd);
        break;
      case Slot::ErrorLine:
        writer.writeNumber(values.errorLine, fragment.lineEnd);
        break;
    }
  }
}

}  // namespace vorka

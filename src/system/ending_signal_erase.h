#pragma once
// Erasing a line of the terminal when a signal ends the process: SIGINT
// (Ctrl-C), SIGTERM, SIGHUP or SIGQUIT. While armed, such a signal first
// writes the erasing bytes to the handle if the line is marked shown, then
// ends the process by that same signal, as its default action does (a core
// dump for SIGQUIT stays as the kernel decides). Process-wide: one caller
// at a time arms it, from one thread.
#include <string_view>

namespace vorka {

// Installs the handlers for the signals above, each but one the process
// ignores (as nohup leaves SIGHUP ignored: it stays so), saving the actions
// they replace. eraseBytes (up to 16 bytes; more are cut) are what is
// written to handle; the line is marked not shown. Does nothing when armed
// already.
void armEraseOnEndingSignals(int handle, std::string_view eraseBytes);
// Puts back the actions armEraseOnEndingSignals replaced; nothing when it
// is not armed.
void disarmEraseOnEndingSignals();
// Whether the line is on the handle now, so that a signal must erase it.
// Lock-free, from any thread; marked shown before the line is written and
// not shown after it is erased, so that a signal in between erases once
// too often rather than never.
void markLineShown(bool shown);

}  // namespace vorka

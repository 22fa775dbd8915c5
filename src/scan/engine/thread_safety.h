#pragma once
// The lock types that the analysis checks, for the engine and the walk:
// they are written in system/thread_safety.h, where every part of
// vorka-scan may include them, what goes out among them.
#include "system/thread_safety.h"

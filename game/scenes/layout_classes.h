#pragma once

namespace tf {

// Registers the game's component classes that layout files name (dialogs, bars, their parts)
// and the hooks that put localized text on labels. Safe to call more than once.
void RegisterLayoutClasses();

}  // namespace tf

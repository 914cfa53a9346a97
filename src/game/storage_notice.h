// The notice that this session's progress is not saved: the data folder
// could not be written (read-only, full, not ours), so the store is kept in
// memory. Shown once over the first screen, in the player's language.
#pragma once

namespace App {

// Shows the notice when the store is not on disk; nothing otherwise.
void ShowUnsavedProgressNotice();

} // namespace App

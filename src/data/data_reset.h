// Takes the data layer back to its state before any table was read: every
// parsed row, every lookup index, the cached reward set and the HUD hook.
// For a full reload and for tests and benches that start the game again in
// the same process.
#pragma once

namespace Statics {

void ForgetLoadedData();

} // namespace Statics

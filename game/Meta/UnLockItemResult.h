#pragma once

// What an unlock attempt from an item's view came to.
enum class UnLockItemResult { Unlocked = 0, Fail = 1, Success = 2 };

#pragma once

// A collectable item: chosen, unlocked, or still locked.
enum class ShopItemState { InUse = 0, CanUse = 1, Lock = 2 };

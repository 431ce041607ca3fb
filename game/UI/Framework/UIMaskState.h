#pragma once

// Whether a dimming backdrop is free in the pool or lent to a window.
enum class UIMaskState {
    None = 0,
    Use = 1,
};

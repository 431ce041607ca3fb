#pragma once

// How a window comes in and goes out (the same values serve both).
enum class OpenAnimType {
    None = 0,
    Position = 1,
    Scale = 2,
    Alpha = 3,
    ScaleAndAlpha = 4,
    Custom = 5,
};

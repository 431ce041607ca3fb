#pragma once

// The kind of a gecko's current or last run.
enum class MoveType { Forward = 0, Backward = 1, MoveHole = 2 };

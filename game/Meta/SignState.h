#pragma once

// One day of the sign-in ladder: claimable today, claimed, or not yet reachable.
enum class SignState { CanSign = 0, Signed = 1, SignLock = 2 };

#pragma once

#include <cstddef>
#include <functional>

namespace levelstool {

// Runs work(0) .. work(count - 1) on the machine's cores; each index once, in no particular order.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace levelstool

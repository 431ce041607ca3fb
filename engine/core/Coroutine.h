#pragma once

// The one place that includes the coroutine header: older standard libraries only ship the experimental one.
#if __has_include(<coroutine>) && (!defined(__clang__) || defined(__cpp_impl_coroutine))
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::co
#else
#include <experimental/coroutine>
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::co
#endif

#pragma once

// The layer a window is placed in; each has its own canvas under the UI root.
enum class WindowType {
    Normal = 0,
    Modal = 1,
    Tips = 2,
    System = 3,
};

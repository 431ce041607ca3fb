#pragma once

// The panel the home screen shows.
enum class MainPanelType {
    Main = 0,
    Leader = 1,
    Challage = 2,
};

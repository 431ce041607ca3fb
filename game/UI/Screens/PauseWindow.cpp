/*
 * Registers PauseWindow with the engine's component macro and contains nothing else.
 */
#include "UI/Screens/PauseWindow.h"

ENG_REGISTER_COMPONENT(PauseWindow)

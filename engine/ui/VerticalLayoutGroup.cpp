/*
 * Registers the vertical layout group as a component under its class name.
 */
#include "engine/ui/VerticalLayoutGroup.h"

namespace eng {

ENG_REGISTER_COMPONENT(VerticalLayoutGroup)

}  // namespace eng

/*
 * Registers the row layout; the arranging is inherited.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

namespace eng {

ENG_REGISTER_COMPONENT(HorizontalLayoutGroup)

}  // namespace eng

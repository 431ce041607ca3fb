#include "engine/ui/RectMask.h"

namespace eng {

ENG_REGISTER_COMPONENT(RectMask)

}  // namespace eng

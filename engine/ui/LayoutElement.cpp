/*
 * Reads a child's layout overrides from its settings, passing current values as fallbacks;
 * LayoutGroup looks them up when it arranges.
 */
#include "engine/ui/LayoutElement.h"

#include <nlohmann/json.hpp>

#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(LayoutElement)

void LayoutElement::Load(const nlohmann::json& s)
{
    ignoreLayout = UIJson::Bool(s, "ignoreLayout", ignoreLayout);
    preferredWidth = UIJson::Float(s, "preferredWidth", preferredWidth);
    preferredHeight = UIJson::Float(s, "preferredHeight", preferredHeight);
}

}  // namespace eng

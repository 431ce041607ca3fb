/*
 * Fills a window's settings from its template, passing each field's present value as the fallback
 * so that the header's defaults stand for absent settings.
 */
#include "UI/Framework/WindowInfo.h"

#include <array>
#include <utility>

#include "engine/ui/UIJson.h"

ENG_REGISTER_COMPONENT(WindowInfo)

namespace {

// One table serves opening and closing, so both accept the same names. The stated size must follow
// the entries: too small does not compile, too large leaves blank names at the end.
constexpr std::array<std::pair<std::string_view, OpenAnimType>, 6> ANIM_NAMES{{
    {"None", OpenAnimType::None},
    {"Position", OpenAnimType::Position},
    {"Scale", OpenAnimType::Scale},
    {"Alpha", OpenAnimType::Alpha},
    {"ScaleAndAlpha", OpenAnimType::ScaleAndAlpha},
    {"Custom", OpenAnimType::Custom},
}};

}  // namespace

void WindowInfo::Load(const nlohmann::json& settings)
{
    using eng::UIJson;
    // A layer number outside the four is kept as it is: such a window stays where it was made.
    if (const auto it = settings.find("windowType"); it != settings.end() && it->is_number_integer()) {
        // The cast is unchecked; a number matching no layer makes UIRootTwoD::LayerCanvas return
        // nullptr, and SortWindow then leaves the window's parent alone.
        windowType = static_cast<WindowType>(it->get<int>());
    } else {
        // Names come this way, and so does an absent setting, which keeps the present layer.
        windowType = UIJson::Enum(settings, "windowType",
                                  {{"Normal", WindowType::Normal},
                                   {"Modal", WindowType::Modal},
                                   {"Tips", WindowType::Tips},
                                   {"System", WindowType::System}},
                                  windowType);
    }
    openAnimType = UIJson::Enum<OpenAnimType>(settings, "openAnimType", ANIM_NAMES, openAnimType);
    closeAnimType = UIJson::Enum<OpenAnimType>(settings, "closeAnimType", ANIM_NAMES, closeAnimType);
    animTime = UIJson::Float(settings, "animTime", animTime);
    closeOnEmpty = UIJson::Bool(settings, "closeOnEmpty", closeOnEmpty);
    mask = UIJson::Bool(settings, "mask", mask);
    defaultPos = UIJson::Vec3(settings, "defaultPos", defaultPos);
    openPos = UIJson::Vec3(settings, "openPos", openPos);
    group = UIJson::Int(settings, "group", group);
    back = UIJson::Enum(settings, "back",
                        {{"Pass", BackAction::Pass}, {"Close", BackAction::Close}, {"Block", BackAction::Block}}, back);
}

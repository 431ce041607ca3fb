/*
 * Applies text, sprites, colours, transforms and pointer listeners to elements, checking for null
 * before touching them. Translated text goes through a LangProxy component on the label, whereas
 * dates are written to the label directly. The single-axis position and rotation setters share two
 * local helpers that read the whole vector, replace one component and write it back.
 */
#include "Data/Util.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "UI/Framework/LangProxy.h"

void Util::SetText(eng::Label* text, std::string_view str)
{
    // An existing proxy is reused, so setting text repeatedly does not pile up components. A null
    // label yields a null proxy and the call ends here.
    if (LangProxy* proxy = AddMissingComponent<LangProxy>(text)) {
        // nullopt marks text without arguments, as distinct from the list that SetTextFormat
        // passes, which may be empty.
        proxy->Assign(str, std::nullopt);
    }
}

void Util::SetTextFormat(eng::Label* text, std::string_view str, const std::vector<std::string>& objs)
{
    if (LangProxy* proxy = AddMissingComponent<LangProxy>(text)) {
        proxy->Assign(str, objs);
    }
}

void Util::SetText(eng::Label* text, int year, int month, int day)
{
    if (text) {
        text->SetText(fmt::format("{}-{}-{}", year, month, day));
    }
}

void Util::SetSprite(eng::Image* image, std::string_view spriteName, std::string_view atlasName, bool setNative)
{
    if (!image) {
        return;
    }
    // Load takes the atlas first, the reverse of this method's own parameter order.
    std::shared_ptr<eng::Sprite> sprite = eng::Sprite::Load(atlasName, spriteName);
    if (!sprite) {
        spdlog::error("Sprite is null {}/{}", atlasName, spriteName);
        // Clearing the image keeps the previous sprite from staying on show under the wrong name.
        image->SetSprite(nullptr);
        return;
    }
    image->SetSprite(std::move(sprite));
    if (setNative) {
        // Has to follow SetSprite, because the size comes from the sprite now assigned.
        image->SetNativeSize();
    }
}

void Util::SetAlpha(eng::Graphic* graphic, float a)
{
    if (graphic) {
        graphic->SetAlpha(a);
    }
}

void Util::SetRGB(eng::Graphic* graphic, const glm::vec3& colour)
{
    if (graphic) {
        // The current alpha is carried over, so a fade set through SetAlpha survives a recolour.
        // The vec4 overload ends here too, and its own alpha is dropped.
        graphic->SetColor(glm::vec4(colour, graphic->color().w));
    }
}

void Util::SetScale(eng::Transform* trans, float scale)
{
    if (trans) {
        trans->SetLocalScale(glm::vec3(scale));
    }
}

namespace {

void SetPos(eng::Transform* trans, int axis, float v)
{
    if (trans) {
        glm::vec3 p = trans->localPosition();
        // axis indexes x, y, z as 0, 1, 2; other values are out of range for the vector.
        p[axis] = v;
        trans->SetLocalPosition(p);
    }
}

void SetRot(eng::Transform* trans, int axis, float v)
{
    if (trans) {
        glm::vec3 e = trans->localEulerAngles();
        e[axis] = v;
        trans->SetLocalEulerAngles(e);
    }
}

}  // namespace

void Util::SetPosX(eng::Transform* trans, float v) { SetPos(trans, 0, v); }
void Util::SetPosY(eng::Transform* trans, float v) { SetPos(trans, 1, v); }
void Util::SetPosZ(eng::Transform* trans, float v) { SetPos(trans, 2, v); }
void Util::SetRotX(eng::Transform* trans, float v) { SetRot(trans, 0, v); }
void Util::SetRotY(eng::Transform* trans, float v) { SetRot(trans, 1, v); }
void Util::SetRotZ(eng::Transform* trans, float v) { SetRot(trans, 2, v); }

int Util::AddListener(eng::EventTrigger* eventTrigger, eng::EventTrigger::EventTriggerType eventType,
                      eng::UIEvent<eng::PointerEventData&>::Listener action)
{
    // A null trigger returns 0 with nothing registered; passing that 0 back to RemoveListener with
    // the same null trigger does nothing.
    return eventTrigger ? eventTrigger->AddListener(eventType, std::move(action)) : 0;
}

void Util::RemoveListener(eng::EventTrigger* eventTrigger, eng::EventTrigger::EventTriggerType eventType,
                          int actionId)
{
    if (eventTrigger) {
        // The id belongs to the entry of one event type, so eventType must match the one given to
        // AddListener.
        eventTrigger->RemoveListener(eventType, actionId);
    }
}

/*
 * Fades a set of images and labels in together. Awake turns the paths read by Load into
 * references, Hide makes them transparent and AniPlay brings them to full alpha. Fades start from
 * the current alpha, so Hide has to come first for the fade to be seen.
 */
#include "UI/Framework/BattleBtnAniProxy.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

ENG_REGISTER_COMPONENT(BattleBtnAniProxy)

namespace {

// A missing key or a value that is not an array gives an empty list, and entries that are not
// strings are skipped.
std::vector<std::string> Paths(const nlohmann::json& settings, const char* key)
{
    std::vector<std::string> paths;
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_array()) {
        return paths;
    }
    for (const nlohmann::json& p : *it) {
        if (p.is_string()) {
            paths.push_back(p.get<std::string>());
        }
    }
    return paths;
}

template <class T>
void Resolve(const eng::GameObject& owner, const std::vector<std::string>& paths, std::vector<eng::Ref<T>>& out)
{
    for (const std::string& path : paths) {
        const eng::Transform* t = owner.transform().Find(path);
        T* c = t ? t->gameObject().GetComponent<T>() : nullptr;
        // A path that leads nowhere is logged and left out, so the result can be shorter than the
        // path list.
        if (!c) {
            spdlog::warn("BattleBtnAniProxy: nothing to fade at {}", path);
            continue;
        }
        out.emplace_back(c);
    }
}

template <class T>
void SetAlpha(const std::vector<eng::Ref<T>>& graphics, float alpha)
{
    for (const eng::Ref<T>& g : graphics) {
        // The graphic may have been destroyed since Awake, so each reference is checked before
        // use.
        if (g) {
            g->SetAlpha(alpha);
        }
    }
}

template <class T>
void FadeIn(const std::vector<eng::Ref<T>>& graphics, float time)
{
    for (const eng::Ref<T>& g : graphics) {
        if (g) {
            eng::Tweens::Fade(*g, 1.0f, time);
        }
    }
}

}  // namespace

void BattleBtnAniProxy::Load(const nlohmann::json& settings)
{
    m_imagePaths = Paths(settings, "btnImages");
    m_labelPaths = Paths(settings, "txtFrees");
}

void BattleBtnAniProxy::Awake()
{
    Resolve(gameObject(), m_imagePaths, btnImages);
    Resolve(gameObject(), m_labelPaths, txtFrees);
}

void BattleBtnAniProxy::Hide()
{
    SetAlpha(btnImages, 0.0f);
    SetAlpha(txtFrees, 0.0f);
}

void BattleBtnAniProxy::AniPlay()
{
    FadeIn(btnImages, FADE_TIME);
    FadeIn(txtFrees, FADE_TIME);
}

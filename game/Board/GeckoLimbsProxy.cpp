#include "Board/GeckoLimbsProxy.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "Board/ColorProxy.h"
#include "Board/GeckoItemView.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoPose.h"
#include "Camera/AnimatorCullingByCamera.h"
#include "Camera/AnimatorCullingManager.h"
#include "Data/ObjectPool.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/world/LodGroup.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshPartsRenderer.h"
#include "engine/world/MeshRenderer.h"

ENG_REGISTER_COMPONENT(GeckoLimbsProxy)

namespace {

std::vector<std::string> ReadPaths(const nlohmann::json& settings, const char* key)
{
    std::vector<std::string> paths;
    if (const auto it = settings.find(key); it != settings.end() && it->is_array()) {
        for (const auto& p : *it) {
            if (p.is_string()) {
                paths.push_back(p.get<std::string>());
            }
        }
    }
    return paths;
}

}  // namespace

void GeckoLimbsProxy::Load(const nlohmann::json& settings)
{
    m_headAniPath = settings.value("headAni", std::string());
    m_legTemplates = ReadPaths(settings, "legs");
    m_limbsMeshPaths = ReadPaths(settings, "limbsMesh");
    m_eyePath = settings.value("eyeGo", std::string());
    m_whirlEyeTemplate = settings.value("whirlEyes", std::string());
}

void GeckoLimbsProxy::Awake()
{
    Resolve();
    // Each gecko blinks on its own beat.
    interval = 4.0f + 4.0f * eng::Random::value();
    if (interval >= 8.0f) {
        interval = 4.0f;
    }
}

void GeckoLimbsProxy::Resolve()
{
    if (m_resolved) {
        return;
    }
    m_resolved = true;
    eng::Transform& root = transform();
    colorProxy = gameObject().GetComponent<ColorProxy>();
    headTran = root.Find(HEAD_CHILD);
    auto object = [&](const std::string& path) -> eng::GameObject* {
        if (path.empty()) {
            return nullptr;
        }
        eng::Transform* t = root.Find(path);
        if (!t) {
            spdlog::error("GeckoLimbsProxy: {} has no child {}", gameObject().name(), path);
            return nullptr;
        }
        return &t->gameObject();
    };
    if (eng::GameObject* head = object(m_headAniPath)) {
        headAni = head->GetComponent<eng::Animator>();
    }
    for (const std::string& path : m_limbsMeshPaths) {
        if (eng::GameObject* part = object(path)) {
            part->GetComponents<eng::MeshRenderer>(limbsMesh);
        }
    }
    eyeGo = object(m_eyePath);
    // Read once: a board holds a gecko's worth of paths per gecko otherwise.
    m_headAniPath = std::string();
    m_limbsMeshPaths = std::vector<std::string>();
    m_eyePath = std::string();
}

void GeckoLimbsProxy::Update()
{
    time += eng::Time::deltaTime();
    if (time >= interval) {
        HeadAni();
        time = 0.0f;
    }
}

void GeckoLimbsProxy::HeadAni()
{
    if (whirlEyeGo && whirlEyeGo->activeSelf()) {
        return;
    }
    if (headAni) {
        headAni->Play(fmt::format("GeckoIdle_{}", eng::Random::Range(1, 4)));
    }
}

void GeckoLimbsProxy::SetColor(int color)
{
    Resolve();
    for (eng::Animator* leg : legsAni) {
        leg->SetEnabled(false);
    }
    defaultMaterial = nullptr;
    flashMaterial = nullptr;
    if (colorProxy) {
        const auto index = static_cast<std::size_t>(color);
        if (index < colorProxy->colorBodyMaterials.size()) {
            defaultMaterial = colorProxy->colorBodyMaterials[index];
        }
        if (index < colorProxy->bodyFlashMaterials.size()) {
            flashMaterial = colorProxy->bodyFlashMaterials[index];
        }
    }
    for (eng::MeshRenderer* r : limbsMesh) {
        r->SetSharedMaterial(defaultMaterial);
    }
    ApplyLegMaterial(defaultMaterial);
    if (eng::Transform* top = transform().Find(CULLING_PATH)) {
        if (auto* culler = top->gameObject().GetComponent<AnimatorCullingByCamera>()) {
            GeckoMgr::Instance().animatorCullingManager().RegisterAnimator(culler);
        }
    }
}

void GeckoLimbsProxy::SetData(const std::vector<GeckoItemView*>& _pointViews)
{
    Resolve();
    pointViews = _pointViews;
    const int n = static_cast<int>(pointViews.size());
    foreLegIndex = 2;
    hindLegIndex = static_cast<int>(static_cast<float>(n) * 0.6f);
    if (hindLegIndex <= 2) {
        foreLegIndex = 1;
        hindLegIndex = 2;
    }
    isCreatedRed = false;
    if (n < 2) {
        return;
    }
    if (headTran) {
        const glm::vec3 from = pointViews[static_cast<std::size_t>(headIndex + 1)]->position();
        const glm::vec3 to = pointViews[static_cast<std::size_t>(headIndex)]->position();
        headTran->SetPosition(from);
        GeckoPose::LookAt(*headTran, to);
        headTran->SetPosition(to);
    }
    // A two-cell gecko has no node 2 ahead of a third cell: the legs go on the last node.
    foreLegIndex = std::min(foreLegIndex, n - 1);
    hindLegIndex = std::min(hindLegIndex, n - 1);
    m_legPlaces[0].known = false;
    m_legPlaces[1].known = false;
    MakeLegPairs();
    AttachLegs();
    auto place = [&](eng::Transform* legs, int index) {
        if (!legs) {
            return;
        }
        GeckoItemView* node = pointViews[static_cast<std::size_t>(index)];
        legs->SetPosition(node->position());
        GeckoPose::LookAt(*legs, pointViews[static_cast<std::size_t>(index - 1)]->position());
        glm::vec3 p = legs->position();
        p.y = 0.0f;
        legs->SetPosition(p);
    };
    place(foreLegTran, foreLegIndex);
    place(hindLegTran, hindLegIndex);
    FollowNodes(true);
    DrawLegs();
}

void GeckoLimbsProxy::FollowNodes(bool follow)
{
    if (follow) {
        AttachLegs();
    }
    auto ride = [&](eng::Transform* legs, int index) {
        if (!legs || index < 0 || static_cast<std::size_t>(index) >= pointViews.size()) {
            return;
        }
        eng::Transform* node = pointViews[static_cast<std::size_t>(index)]->Tran;
        legs->SetParent(follow && node ? node : &transform(), true);
    };
    ride(foreLegTran, foreLegIndex);
    ride(hindLegTran, hindLegIndex);
    if (!follow) {
        RestLegs();
    }
}

void GeckoLimbsProxy::MakeLegPairs()
{
    for (std::size_t i = 0; i < 2; ++i) {
        if (legPairs[i]) {
            continue;
        }
        eng::GameObject* go = eng::GameObject::Create(LEG_PAIR_NAMES[i], &transform());
        legPairs[i] = go->AddComponent<eng::MeshPartsRenderer>();
        legPairs[i]->SetSharedMaterial(defaultMaterial);
        if (auto* details = gameObject().GetComponent<eng::LodGroup>()) {
            details->Add(*legPairs[i]);
        }
    }
}

bool GeckoLimbsProxy::AttachLegs()
{
    if (LegsAttached() || m_legTemplates.empty()) {
        return false;
    }
    eng::Transform* legs[2] = {nullptr, nullptr};
    for (std::size_t i = 0; i < 2 && i < m_legTemplates.size(); ++i) {
        eng::GameObject* pair = ObjectPool::Instance().Get("Gecko", m_legTemplates[i], &transform(), true);
        if (!pair) {
            continue;
        }
        legs[i] = &pair->transform();
        if (m_legPlaces[i].known) {
            legs[i]->SetLocalPosition(m_legPlaces[i].position);
            legs[i]->SetLocalRotation(m_legPlaces[i].rotation);
        }
        if (auto* animator = pair->GetComponent<eng::Animator>()) {
            legsAni.push_back(animator);
        }
        pair->GetComponentsInChildren(m_legFilters[i]);
    }
    foreLegTran = legs[0];
    hindLegTran = legs[1];
    // A pair from the pool may have stopped mid-stride.
    ResetLegAnimation();
    if (m_legSpeed >= 0.0f) {
        SetSpeed(m_legSpeed);
    }
    return true;
}

void GeckoLimbsProxy::LateUpdate()
{
    // After the strides, the runs and the wobbles of the frame.
    if (LegsAttached()) {
        DrawLegs();
    }
}

void GeckoLimbsProxy::DrawLegs()
{
    for (std::size_t i = 0; i < 2; ++i) {
        eng::MeshPartsRenderer* drawer = legPairs[i];
        if (!drawer) {
            continue;
        }
        const glm::mat4 toPair = glm::inverse(drawer->transform().localToWorldMatrix());
        std::vector<eng::Renderable::Part> parts;
        parts.reserve(m_legFilters[i].size());
        for (const eng::MeshFilter* filter : m_legFilters[i]) {
            parts.push_back({filter->sharedMesh(), toPair * filter->transform().localToWorldMatrix()});
        }
        const auto now = drawer->parts();
        const bool same = now.size() == parts.size() &&
                          std::equal(parts.begin(), parts.end(), now.begin(), [](const auto& a, const auto& b) {
                              return a.mesh == b.mesh && a.matrix == b.matrix;
                          });
        if (!same) {
            drawer->SetParts(std::move(parts));
        }
    }
}

void GeckoLimbsProxy::RestLegs()
{
    // Red outlines hang on the legs: they stay objects until the outlines go.
    if (!LegsAttached() || !redOutlineList.empty()) {
        return;
    }
    ResetLegAnimation();
    DrawLegs();
    eng::Transform* legs[2] = {foreLegTran, hindLegTran};
    for (std::size_t i = 0; i < 2; ++i) {
        m_legFilters[i].clear();
        if (!legs[i]) {
            continue;
        }
        m_legPlaces[i] = {legs[i]->localPosition(), legs[i]->localRotation(), true};
        legs[i]->SetParent(ObjectPool::Instance().PoolTrans());
        ObjectPool::Instance().Recycle(&legs[i]->gameObject());
    }
    foreLegTran = nullptr;
    hindLegTran = nullptr;
    legsAni.clear();
}

void GeckoLimbsProxy::ResetLegAnimation()
{
    for (eng::Animator* leg : legsAni) {
        leg->SetEnabled(true);
        leg->Rebind();
        leg->SetEnabled(false);
    }
}

void GeckoLimbsProxy::ApplyLegMaterial(const std::shared_ptr<eng::Material>& material)
{
    for (eng::MeshPartsRenderer* pair : legPairs) {
        if (pair) {
            pair->SetSharedMaterial(material);
        }
    }
}

void GeckoLimbsProxy::SetSpeed(float speed)
{
    m_legSpeed = speed;
    for (eng::Animator* leg : legsAni) {
        leg->speed = speed;
    }
}

void GeckoLimbsProxy::OnMove(bool isMove, MoveType moveType)
{
    for (eng::Animator* leg : legsAni) {
        leg->SetEnabled(true);
        leg->SetBool("Move", isMove && (moveType == MoveType::Forward || moveType == MoveType::MoveHole));
        leg->SetBool("Return", isMove && moveType == MoveType::Backward);
    }
}

void GeckoLimbsProxy::Move()
{
    if (headTran && static_cast<std::size_t>(headIndex) < pointViews.size()) {
        headTran->SetPosition(pointViews[static_cast<std::size_t>(headIndex)]->position());
    }
}

void GeckoLimbsProxy::MoveToHole()
{
    if (!headTran) {
        return;
    }
    const glm::vec3 e = headTran->eulerAngles();
    eng::Tweens::Rotate(*headTran, {90.0f, e.y, e.z}, 0.5f).SetEase(eng::Ease::Linear);
}

void GeckoLimbsProxy::AttachOutline(const char* templateName, eng::Transform* parent)
{
    if (!parent) {
        return;
    }
    eng::GameObject* outline = ObjectPool::Instance().Get("Gecko", templateName, parent, true);
    if (!outline) {
        return;
    }
    eng::Transform& t = outline->transform();
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalRotation(glm::identity<glm::quat>());
    t.SetLocalScale(glm::vec3(1.0f));
    redOutlineList.push_back(outline);
}

void GeckoLimbsProxy::SetEye(bool isWhirl)
{
    // The whirling eyes are made the first time they are needed: most geckos of a board never strike.
    if (isWhirl && !whirlEyeGo && !m_whirlEyeTemplate.empty() && headAni) {
        whirlEyeGo = ObjectPool::Instance().Get("Gecko", m_whirlEyeTemplate, &headAni->transform(), false);
    }
    if (eyeGo) {
        eyeGo->SetActive(!isWhirl);
    }
    if (whirlEyeGo) {
        whirlEyeGo->SetActive(isWhirl);
    }
    if (isWhirl && redOutlineList.empty() && !isCreatedRed) {
        isCreatedRed = true;
        AttachOutline("GeckoRedHeadOutLine", headAni ? &headAni->transform() : headTran);
        AttachOutline("LineFore", foreLegTran);
        AttachOutline("LineHind", hindLegTran);
    }
    for (eng::GameObject* outline : redOutlineList) {
        outline->SetActive(isWhirl);
    }
}

void GeckoLimbsProxy::Flash()
{
    for (eng::MeshRenderer* r : limbsMesh) {
        r->SetSharedMaterial(flashMaterial);
    }
    ApplyLegMaterial(flashMaterial);
    const eng::Ref<GeckoLimbsProxy> self(this);
    eng::Tweens::DelayedCall(0.1f, [self] {
        if (GeckoLimbsProxy* limbs = self.Get()) {
            for (eng::MeshRenderer* r : limbs->limbsMesh) {
                r->SetSharedMaterial(limbs->defaultMaterial);
            }
            limbs->ApplyLegMaterial(limbs->defaultMaterial);
        }
    });
}

void GeckoLimbsProxy::ClearOutLine()
{
    for (eng::GameObject* outline : redOutlineList) {
        outline->transform().SetParent(ObjectPool::Instance().PoolTrans());
        ObjectPool::Instance().Recycle(outline);
    }
    redOutlineList.clear();
}

void GeckoLimbsProxy::ClearData()
{
    if (headTran) {
        eng::Tweens::Kill(*headTran);
    }
    ClearOutLine();
    for (eng::Transform* legs : {foreLegTran, hindLegTran}) {
        if (legs) {
            legs->SetParent(&transform(), true);
        }
    }
    ResetLegAnimation();
    for (eng::Transform* legs : {foreLegTran, hindLegTran}) {
        if (legs) {
            legs->SetParent(ObjectPool::Instance().PoolTrans());
            ObjectPool::Instance().Recycle(&legs->gameObject());
        }
    }
    foreLegTran = nullptr;
    hindLegTran = nullptr;
    legsAni.clear();
    for (std::size_t i = 0; i < 2; ++i) {
        m_legFilters[i].clear();
        m_legPlaces[i].known = false;
        if (legPairs[i]) {
            legPairs[i]->SetParts({});
        }
    }
    if (whirlEyeGo) {
        whirlEyeGo->SetActive(false);
        whirlEyeGo->transform().SetParent(ObjectPool::Instance().PoolTrans());
        ObjectPool::Instance().Recycle(whirlEyeGo);
        whirlEyeGo = nullptr;
    }
    if (eyeGo) {
        eyeGo->SetActive(true);
    }
    pointViews.clear();
}

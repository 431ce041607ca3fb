/*
 * Shows a gecko's head and two pairs of legs, using pooled objects while they animate and fixed
 * mesh pieces while they rest. Resolve finds the parts on the gecko once, SetColor picks its
 * materials, and SetData places head and legs along the body nodes. While objects are attached,
 * LateUpdate copies their meshes and poses into the drawers, and a head that is no longer busy
 * goes back to the pool with its last picture left behind. Legs are attached and rested through
 * FollowNodes instead. ClearData returns what was borrowed and empties the drawers.
 */
#include "Board/GeckoLimbsProxy.h"

#include <algorithm>
#include <span>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>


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
#include "engine/world/Mesh.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshPartsRenderer.h"
#include "engine/world/MeshRenderer.h"

ENG_REGISTER_COMPONENT(GeckoLimbsProxy)

namespace {

// A missing key or a value that is not an array gives an empty list. Entries that are not strings
// are dropped and later ones move up: [7, "a"] yields "a" at index 0, which matters for the legs,
// where the index tells fore from hind.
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

// The head template's own pose under PR_GeckoHead, taken from its first object (fresh from the template): the
// pool hands objects back wherever they last were.
struct HeadPose {
    glm::vec3 position{0.0f};
    glm::quat rotation = glm::identity<glm::quat>();
    glm::vec3 lidsScale{1.0f};
    bool known = false;
};
// One pose shared by all geckos, filled by the first head any of them attaches and applied to
// every head after it, whatever template that head came from.
HeadPose g_headPose;

// Null when the head has no such child, so callers test the result before touching the scale.
eng::Transform* HeadLids(eng::GameObject& head)
{
    return head.transform().Find(GeckoLimbsProxy::HEAD_PART_PATHS[GeckoLimbsProxy::HEAD_LIDS]);
}

// A drawer with nothing to draw is switched off: an empty detail would keep its gecko's group of details from
// being skipped whole on a far board.
void SetPieces(eng::MeshPartsRenderer& drawer, std::vector<eng::Renderable::Part> parts)
{
    // Read before the move below, which leaves the vector's contents unspecified.
    const bool any = !parts.empty();
    drawer.SetParts(std::move(parts));
    if (drawer.enabled() != any) {
        drawer.SetEnabled(any);
    }
}

// The pieces where the filters' objects are now, under the drawer; set only when they changed.
void DrawFilters(eng::MeshPartsRenderer& drawer, std::span<eng::MeshFilter* const> filters)
{
    // Takes world space into the drawer's own space. With an unturned drawer at (2, 0, 0) and a
    // piece at (2, 0, 1), the stored offset is (0, 0, 1), and it stays so while both travel
    // together.
    const glm::mat4 toDrawer = glm::inverse(drawer.transform().localToWorldMatrix());
    // Most frames of a moving gecko leave some pieces as they were (a head between blinks): compared in place
    // first, so those cost no list.
    const auto now = drawer.parts();
    // Walks the visible filters in the order the list was built. The comparison is exact, so a
    // rounding difference merely costs a rebuild.
    bool same = true;
    std::size_t shown = 0;
    for (const eng::MeshFilter* filter : filters) {
        if (!filter || !filter->gameObject().activeInHierarchy()) {
            continue;
        }
        if (shown >= now.size() || now[shown].mesh != filter->sharedMesh() ||
            now[shown].matrix != toDrawer * filter->transform().localToWorldMatrix()) {
            same = false;
            break;
        }
        ++shown;
    }
    // The count catches pieces that vanished from the end: with two stored and only the first
    // still visible, the loop finds no difference but shown is 1, so the list is rebuilt.
    if (same && shown == now.size()) {
        return;
    }
    std::vector<eng::Renderable::Part> parts;
    parts.reserve(filters.size());
    for (const eng::MeshFilter* filter : filters) {
        if (filter && filter->gameObject().activeInHierarchy()) {
            parts.push_back({filter->sharedMesh(), toDrawer * filter->transform().localToWorldMatrix()});
        }
    }
    SetPieces(drawer, std::move(parts));
}

}  // namespace

void GeckoLimbsProxy::Load(const nlohmann::json& settings)
{
    m_headTemplate = settings.value("head", std::string());
    if (const auto shadow = settings.find("headShadow"); shadow != settings.end() && shadow->is_object()) {
        m_shadowMesh = shadow->value("mesh", std::string());
        // The position is taken only as an array of exactly three entries; otherwise
        // m_shadowPosition keeps the value it had, and the shadow mesh is still used.
        if (const auto at = shadow->find("position"); at != shadow->end() && at->is_array() && at->size() == 3) {
            m_shadowPosition = {at->at(0).get<float>(), at->at(1).get<float>(), at->at(2).get<float>()};
        }
    }
    m_legTemplates = ReadPaths(settings, "legs");
    m_whirlEyeTemplate = settings.value("whirlEyes", std::string());
}

void GeckoLimbsProxy::Awake()
{
    Resolve();
    // Each gecko blinks on its own beat.
    interval = 4.0f + 4.0f * eng::Random::value();
    // Folds the top end back so the interval lies in [4, 8): a random value of 0.25 gives 5
    // seconds, while 1.0 would give 8 and becomes 4.
    if (interval >= 8.0f) {
        interval = 4.0f;
    }
}

// Reached from Awake, SetColor and SetData, whichever comes first. The flag is set before the
// work, so a gecko without a head child reports its error once and is not searched again.
void GeckoLimbsProxy::Resolve()
{
    if (m_resolved) {
        return;
    }
    m_resolved = true;
    eng::Transform& root = transform();
    colorProxy = gameObject().GetComponent<ColorProxy>();
    headTran = root.Find(HEAD_CHILD);
    if (!headTran) {
        spdlog::error("GeckoLimbsProxy: {} has no child {}", gameObject().name(), HEAD_CHILD);
    }
    // Before the culler starts: it looks at the head's top.
    MakeHeadParts();
    m_headCuller = gameObject().GetComponent<AnimatorCullingByCamera>();
    if (m_headCuller) {
        // The culler's callback holds a Ref instead of a bare this, so a call that comes after
        // this component is gone finds null and does nothing.
        const eng::Ref<GeckoLimbsProxy> self(this);
        m_headCuller->onActiveChanged = [self](bool allowed) {
            if (GeckoLimbsProxy* limbs = self.Get()) {
                limbs->OnHeadAllowed(allowed);
            }
        };
    }
}

void GeckoLimbsProxy::MakeHeadParts()
{
    // The first head part marks the whole set as made. It must also be made first, because later
    // parts copy its material.
    if (!headTran || headParts[0]) {
        return;
    }
    // The lids lie flat at rest and draw nothing: theirs is made the first time they move.
    for (std::size_t i = 0; i < HEAD_LIDS; ++i) {
        MakeHeadPart(i);
    }
    // The shadow never moves on the head: one fixed piece, a detail.
    if (!m_shadowMesh.empty()) {
        std::shared_ptr<const eng::Mesh> mesh = eng::Mesh::Find(m_shadowMesh);
        if (!mesh) {
            spdlog::error("GeckoLimbsProxy: {} has no mesh {} for the head's shadow", gameObject().name(), m_shadowMesh);
        } else {
            // Sits on the head's own object, so it follows every head movement with a constant
            // offset and needs no refresh from DrawHead.
            headShadow = headTran->gameObject().AddComponent<eng::MeshPartsRenderer>();
            headShadow->SetParts({{std::move(mesh), glm::translate(glm::mat4(1.0f), m_shadowPosition)}});
            if (auto* details = gameObject().GetComponent<eng::LodGroup>()) {
                details->Add(*headShadow);
            }
        }
        // Emptied whether or not the mesh was found: the shadow is tried a single time.
        m_shadowMesh = std::string();
    }
}

void GeckoLimbsProxy::MakeHeadPart(std::size_t i)
{
    if (headParts[i] || !headTran) {
        return;
    }
    headParts[i] = headTran->gameObject().AddComponent<eng::MeshPartsRenderer>();
    // The eyes are left out of the body colour. Lids made in the middle of a flash copy the flash
    // material from part 0, and the delayed call in Flash then sets them back along with the
    // others.
    if (i != HEAD_EYES) {
        headParts[i]->SetSharedMaterial(headParts[0] ? headParts[0]->sharedMaterial() : defaultMaterial);
    }
    // The top always shows; the eyes and the lids are details.
    if (i > 0) {
        if (auto* details = gameObject().GetComponent<eng::LodGroup>()) {
            details->Add(*headParts[i]);
        }
    }
}

// True only when a head was newly taken from the pool. False covers both a head already attached
// and one that could not be had, so callers look at headGo or headAni to tell them apart.
bool GeckoLimbsProxy::AttachHead()
{
    if (headGo || !headTran || m_headTemplate.empty()) {
        return false;
    }
    headGo = ObjectPool::Instance().Get("Gecko", m_headTemplate, headTran, false);
    if (!headGo) {
        return false;
    }
    eng::Transform& top = headGo->transform();
    eng::Transform* lids = HeadLids(*headGo);
    // Must be read before the two setters below overwrite the pose. A head without lids records a
    // scale of 1.
    if (!g_headPose.known) {
        g_headPose = {top.localPosition(), top.localRotation(), lids ? lids->localScale() : glm::vec3(1.0f), true};
    }
    top.SetLocalPosition(g_headPose.position);
    top.SetLocalRotation(g_headPose.rotation);
    headAni = headGo->GetComponent<eng::Animator>();
    eyeGo = nullptr;
    m_headFilters.clear();
    // Filters are stored in the order of HEAD_PART_PATHS, with null for a missing piece, so that
    // index i here feeds headParts[i] in DrawHead. An empty path stands for the head object
    // itself.
    for (const char* path : HEAD_PART_PATHS) {
        eng::Transform* piece = *path ? top.Find(path) : &top;
        m_headFilters.push_back(piece ? piece->gameObject().GetComponent<eng::MeshFilter>() : nullptr);
        if (piece && std::string_view(path) == "Eyes") {
            eyeGo = &piece->gameObject();
        }
    }
    if (eyeGo) {
        eyeGo->SetActive(!(whirlEyeGo && whirlEyeGo->activeSelf()));
    }
    ApplyLidsScale();
    if (headAni) {
        // Without a culler the animator ends up off. It is switched on just for the Rebind, which
        // clears whatever pose the previous user left.
        const bool allowed = m_headCuller && m_headCuller->AnimationAllowed();
        headAni->SetEnabled(true);
        headAni->Rebind();
        headAni->SetEnabled(allowed);
    }
    return true;
}

// Hiding is done by scaling to zero, which DrawHead also reads as lids that need no renderer. The
// flag outlives the head object, so the next attached head gets the same state.
void GeckoLimbsProxy::ApplyLidsScale()
{
    if (headGo) {
        if (eng::Transform* lids = HeadLids(*headGo)) {
            lids->SetLocalScale(m_lidsHidden ? glm::vec3(0.0f) : g_headPose.lidsScale);
        }
    }
}

// Being stopped folds the lids away and being allowed brings them back. While no head is attached
// only the flag changes, and AttachHead applies it later.
void GeckoLimbsProxy::OnHeadAllowed(bool allowed)
{
    if (!headGo) {
        // Flat or squashed to nothing, resting lids are not drawn; the head's objects take the state on.
        m_lidsHidden = !allowed;
        return;
    }
    // As a head's own animator was switched: back on, it starts from its authored pose.
    if (headAni && headAni->enabled() != allowed) {
        if (allowed) {
            m_lidsHidden = false;
            ApplyLidsScale();
        }
        headAni->SetEnabled(allowed);
        if (allowed) {
            headAni->Rebind();
        }
    }
    // Also true for a head with no animator at all: its lids stay folded even when animation is
    // allowed.
    if (!headAni || !headAni->enabled()) {
        m_lidsHidden = true;
        ApplyLidsScale();
    }
}

// Any one of these keeps RestHead from giving the object back. Outlines count even while they are
// switched off, because they can hang under the head object and would go to the pool with it.
bool GeckoLimbsProxy::HeadBusy() const
{
    // A head stopped mid-blink keeps its pose until it may play again.
    return (whirlEyeGo && whirlEyeGo->activeSelf()) || !redOutlineList.empty() ||
           (headAni && headAni->GetCurrentState() != HEAD_REST_STATE);
}

// Needs an attached head: with no filters it passes null for each part, and DrawFilters then
// empties the drawer, wiping the resting picture. LateUpdate checks headGo first for that reason.
void GeckoLimbsProxy::DrawHead()
{
    // Lids that never opened out of their flat rest need no renderer.
    if (!headParts[HEAD_LIDS] && headGo) {
        const eng::Transform* lids = HeadLids(*headGo);
        const glm::vec3 scale = lids ? lids->localScale() : glm::vec3(0.0f);
        // One flat axis is enough to skip the lids: a scale of (1, 0, 1) makes no renderer, and
        // neither does a head without a lids child.
        if (scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f) {
            MakeHeadPart(HEAD_LIDS);
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (headParts[i]) {
            eng::MeshFilter* filter = i < m_headFilters.size() ? m_headFilters[i] : nullptr;
            DrawFilters(*headParts[i], std::span<eng::MeshFilter* const>(&filter, 1));
        }
    }
}

// The picture is refreshed while the objects still exist, since the drawers are all that remains
// after RecycleHead. When LateUpdate has just drawn, this second pass finds nothing changed and
// returns early.
void GeckoLimbsProxy::RestHead()
{
    if (!headGo || HeadBusy()) {
        return;
    }
    DrawHead();
    // Back in the resting state the lids lie flat.
    if (headParts[HEAD_LIDS]) {
        SetPieces(*headParts[HEAD_LIDS], {});
    }
    RecycleHead();
}

// Gives the head back without asking whether it is busy, so RestHead makes that check itself while
// ClearData skips it on purpose. The drawers are not touched here.
void GeckoLimbsProxy::RecycleHead()
{
    if (!headGo) {
        return;
    }
    // The whirling eyes are a child of the head and belong to another template, so they leave
    // first; otherwise they would travel to the pool inside the head.
    if (whirlEyeGo) {
        whirlEyeGo->SetActive(false);
        whirlEyeGo->transform().SetParent(ObjectPool::Instance().PoolTrans());
        ObjectPool::Instance().Recycle(whirlEyeGo);
        whirlEyeGo = nullptr;
    }
    // Back to the pool as the template made it.
    if (headAni) {
        headAni->SetEnabled(true);
        headAni->Rebind();
        headAni->SetEnabled(false);
    }
    // Lids may have been scaled to zero by ApplyLidsScale, so the template's scale is restored
    // here. m_lidsHidden keeps its value for this gecko's next head.
    if (eng::Transform* lids = HeadLids(*headGo)) {
        lids->SetLocalScale(g_headPose.lidsScale);
    }
    // SetEye may have hidden the normal eyes, and the next user expects them showing.
    if (eyeGo) {
        eyeGo->SetActive(true);
    }
    headGo->transform().SetParent(ObjectPool::Instance().PoolTrans());
    ObjectPool::Instance().Recycle(headGo);
    headGo = nullptr;
    headAni = nullptr;
    eyeGo = nullptr;
    m_headFilters = {};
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
    // Whirling eyes own the head, so the blink is skipped here, before any random number is drawn.
    if (whirlEyeGo && whirlEyeGo->activeSelf()) {
        return;
    }
    // Drawn even for a head that will not play, so every gecko's choices stay where they were.
    const std::string idle = fmt::format("GeckoIdle_{}", eng::Random::Range(1, 4));
    // A head the culling manager stopped would not play: it stays at rest.
    if (!m_headCuller || !m_headCuller->AnimationAllowed()) {
        return;
    }
    const bool attached = AttachHead();
    if (headAni) {
        headAni->Play(idle);
        // An animator switched on during the frame's updates waits for the next frame: this one's step is taken
        // here, as a head that never left would have had it.
        if (attached && headAni->enabled()) {
            headAni->Update();
        }
    }
}

// Usable before or after SetData: drawers made later copy defaultMaterial, and those already there
// are repainted by ApplyMaterial.
void GeckoLimbsProxy::SetColor(int color)
{
    Resolve();
    for (eng::Animator* leg : legsAni) {
        leg->SetEnabled(false);
    }
    defaultMaterial = nullptr;
    flashMaterial = nullptr;
    if (colorProxy) {
        // A negative color turns into a huge index and fails both range checks, so -1 leaves both
        // materials null, just as a colour past the end of the lists does.
        const auto index = static_cast<std::size_t>(color);
        if (index < colorProxy->colorBodyMaterials.size()) {
            defaultMaterial = colorProxy->colorBodyMaterials[index];
        }
        if (index < colorProxy->bodyFlashMaterials.size()) {
            flashMaterial = colorProxy->bodyFlashMaterials[index];
        }
    }
    ApplyMaterial(defaultMaterial);
    if (m_headCuller) {
        GeckoMgr::Instance().animatorCullingManager().RegisterAnimator(m_headCuller);
    }
}

// Called with the nodes already in place, since the head and legs take their position and
// direction from them. The pointers are borrowed, so the nodes must outlive their use here or be
// dropped through ClearData.
void GeckoLimbsProxy::SetData(const std::vector<GeckoItemView*>& _pointViews)
{
    Resolve();
    pointViews = _pointViews;
    const int n = static_cast<int>(pointViews.size());
    foreLegIndex = 2;
    // Hind legs go six tenths of the way along, rounded down. Seven nodes give 4, with the fore
    // legs on 2. Four nodes give 2, which would collide with the fore legs, so the pairs move to 1
    // and 2.
    hindLegIndex = static_cast<int>(static_cast<float>(n) * 0.6f);
    if (hindLegIndex <= 2) {
        foreLegIndex = 1;
        hindLegIndex = 2;
    }
    // Lets SetEye build the red outlines once more for the new body.
    isCreatedRed = false;
    if (n < 2) {
        return;
    }
    if (headTran) {
        // The head stands on the second node while it turns, because from the first node itself
        // there would be no direction to look in. It is moved onto the first node afterwards.
        const glm::vec3 from = pointViews[static_cast<std::size_t>(headIndex + 1)]->position();
        const glm::vec3 to = pointViews[static_cast<std::size_t>(headIndex)]->position();
        headTran->SetPosition(from);
        GeckoPose::LookAt(*headTran, to);
        headTran->SetPosition(to);
        // The pieces at rest, from the template's own pose.
        AttachHead();
        DrawHead();
        RestHead();
    }
    // A two-cell gecko has no node 2 ahead of a third cell: the legs go on the last node.
    foreLegIndex = std::min(foreLegIndex, n - 1);
    // With two nodes both pairs land on index 1. The index never falls below 1, which the lookup
    // of the node ahead relies on.
    hindLegIndex = std::min(hindLegIndex, n - 1);
    // Forgets where the last body's legs rested, or AttachLegs would put newly taken legs there.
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
        // The height is dropped only after the turn, so the direction runs from node to node and
        // not from the ground up to a node.
        glm::vec3 p = legs->position();
        p.y = 0.0f;
        legs->SetPosition(p);
    };
    place(foreLegTran, foreLegIndex);
    place(hindLegTran, hindLegIndex);
    FollowNodes(true);
    DrawLegs();
}

// True attaches the legs and hangs them on their nodes, so they travel with the body; false hangs
// them back under the gecko and rests them. That order matters, because RestLegs stores local
// places which AttachLegs later applies under this same transform.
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
        // A node without a Tran cannot carry legs, so they hang on the gecko itself.
        legs->SetParent(follow && node ? node : &transform(), true);
    };
    ride(foreLegTran, foreLegIndex);
    ride(hindLegTran, hindLegIndex);
    if (!follow) {
        RestLegs();
    }
}

// Drawers are made once and kept across bodies. They take the current colour when made, and later
// colours reach them through ApplyMaterial.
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

// True means that an attempt was made, even if the pool gave no pair.
bool GeckoLimbsProxy::AttachLegs()
{
    if (LegsAttached() || m_legTemplates.empty()) {
        return false;
    }
    eng::Transform* legs[2] = {nullptr, nullptr};
    for (std::size_t i = 0; i < 2 && i < m_legTemplates.size(); ++i) {
        eng::GameObject* pair = ObjectPool::Instance().Get("Gecko", m_legTemplates[i], &transform(), true);
        if (!pair) {
            // The slot stays null, so a missing fore pair does not turn the hind pair into the
            // fore one.
            continue;
        }
        legs[i] = &pair->transform();
        // Known only after RestLegs has stored a place; the legs then reappear exactly where their
        // resting picture stands.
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
    // A speed given while no legs were attached was only remembered, and takes effect here. A
    // negative value is not applied.
    if (m_legSpeed >= 0.0f) {
        SetSpeed(m_legSpeed);
    }
    return true;
}

void GeckoLimbsProxy::LateUpdate()
{
    // After the strides, the runs, the blinks and the wobbles of the frame.
    if (LegsAttached()) {
        DrawLegs();
    }
    if (headGo) {
        DrawHead();
        RestHead();
    }
}

// Call it only while the legs' filters are held. RestLegs empties those lists, and drawing from
// empty lists would erase the resting legs, which is why LateUpdate asks LegsAttached first.
void GeckoLimbsProxy::DrawLegs()
{
    for (std::size_t i = 0; i < 2; ++i) {
        eng::MeshPartsRenderer* drawer = legPairs[i];
        if (!drawer) {
            continue;
        }
        DrawFilters(*drawer, m_legFilters[i]);
    }
}

void GeckoLimbsProxy::RestLegs()
{
    // Red outlines hang on the legs: they stay objects until the outlines go.
    if (!LegsAttached() || !redOutlineList.empty()) {
        return;
    }
    // Rebinding before the last draw leaves the picture in the legs' starting pose instead of in
    // mid-stride.
    ResetLegAnimation();
    DrawLegs();
    eng::Transform* legs[2] = {foreLegTran, hindLegTran};
    for (std::size_t i = 0; i < 2; ++i) {
        m_legFilters[i].clear();
        if (!legs[i]) {
            continue;
        }
        // Stored before the pair moves under the pool, which would change what its local position
        // refers to.
        m_legPlaces[i] = {legs[i]->localPosition(), legs[i]->localRotation(), true};
        legs[i]->SetParent(ObjectPool::Instance().PoolTrans());
        ObjectPool::Instance().Recycle(&legs[i]->gameObject());
    }
    foreLegTran = nullptr;
    hindLegTran = nullptr;
    legsAni.clear();
}

// Leaves the animators off: legs stand still until OnMove switches them on.
void GeckoLimbsProxy::ResetLegAnimation()
{
    for (eng::Animator* leg : legsAni) {
        leg->SetEnabled(true);
        leg->Rebind();
        leg->SetEnabled(false);
    }
}

void GeckoLimbsProxy::ApplyMaterial(const std::shared_ptr<eng::Material>& material)
{
    // The eyes keep their own look.
    for (eng::MeshPartsRenderer* r : {legPairs[0], legPairs[1], headParts[0], headParts[HEAD_LIDS]}) {
        if (r) {
            r->SetSharedMaterial(material);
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

// Reaches attached legs only, so FollowNodes(true) has to come first. Forward and MoveHole set
// "Move", Backward sets "Return". Stopping clears both but leaves the animators running, so they
// can leave the stride by themselves.
void GeckoLimbsProxy::OnMove(bool isMove, MoveType moveType)
{
    for (eng::Animator* leg : legsAni) {
        leg->SetEnabled(true);
        leg->SetBool("Move", isMove && (moveType == MoveType::Forward || moveType == MoveType::MoveHole));
        leg->SetBool("Return", isMove && moveType == MoveType::Backward);
    }
}

// Carries over the position alone; the head keeps the direction it already had.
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
    // Only the pitch changes: a head at (0, 180, 0) ends at (90, 180, 0) after half a second.
    // ClearData kills the tween if it is still running.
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
    // A pooled outline may carry the pose of its last use, so it is reset to lie exactly on its
    // parent.
    eng::Transform& t = outline->transform();
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalRotation(glm::identity<glm::quat>());
    t.SetLocalScale(glm::vec3(1.0f));
    redOutlineList.push_back(outline);
}

void GeckoLimbsProxy::SetEye(bool isWhirl)
{
    // The whirling eyes are made the first time they are needed: most geckos of a board never strike.
    if (isWhirl) {
        AttachHead();
    }
    if (isWhirl && !whirlEyeGo && !m_whirlEyeTemplate.empty() && headGo) {
        whirlEyeGo = ObjectPool::Instance().Get("Gecko", m_whirlEyeTemplate, &headGo->transform(), false);
    }
    if (eyeGo) {
        eyeGo->SetActive(!isWhirl);
    }
    if (whirlEyeGo) {
        whirlEyeGo->SetActive(isWhirl);
    }
    // Outlines are made once per SetData, and legs that are not attached get none. After
    // ClearOutLine another strike builds no new ones until SetData clears the flag.
    if (isWhirl && redOutlineList.empty() && !isCreatedRed) {
        isCreatedRed = true;
        AttachOutline("GeckoRedHeadOutLine", headGo ? &headGo->transform() : headTran);
        AttachOutline("LineFore", foreLegTran);
        AttachOutline("LineHind", hindLegTran);
    }
    // Switching the whirl off merely hides the outlines. They stay in the list, and so keep the
    // head and legs from resting until ClearOutLine.
    for (eng::GameObject* outline : redOutlineList) {
        outline->SetActive(isWhirl);
    }
}

void GeckoLimbsProxy::Flash()
{
    ApplyMaterial(flashMaterial);
    const eng::Ref<GeckoLimbsProxy> self(this);
    // The colour is looked up when the delay ends, not when the flash starts, so a SetColor within
    // that tenth of a second is kept.
    eng::Tweens::DelayedCall(0.1f, [self] {
        if (GeckoLimbsProxy* limbs = self.Get()) {
            limbs->ApplyMaterial(limbs->defaultMaterial);
        }
    });
}

// With the list empty the head can rest at the next LateUpdate, but attached legs wait for another
// FollowNodes(false).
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
    // Outlines hang on the legs and the head, so they are given back before their parents are.
    ClearOutLine();
    // Takes the legs off the body nodes first, so that they no longer depend on the nodes'
    // objects.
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
    // Ends a blink or whirl in progress too. The lids flag is cleared after it, so the next body
    // starts with its lids unhidden.
    RecycleHead();
    m_lidsHidden = false;
    for (eng::MeshPartsRenderer* piece : headParts) {
        if (piece) {
            SetPieces(*piece, {});
        }
    }
    // With no nodes left, Move finds headIndex out of range and leaves the head where it is.
    pointViews.clear();
}

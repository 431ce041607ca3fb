/*
 * Tracks one grid cell for a gecko and forwards input: hits go to its GeckoView, taps to GeckoMgr.
 * SetData binds the dot and resets its state, SetUse flips it between occupied and free, and
 * ClearData unbinds it and hands the object to the pool. The marker is shown exactly when InUse is
 * set to false, if it could be created.
 */
#include "Board/PointView.h"

#include <spdlog/spdlog.h>

#include "Board/GeckoInfo.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Data/ObjectPool.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "UI/Framework/ClickProxy.h"

ENG_REGISTER_COMPONENT(PointView)

void PointView::Awake()
{
    clickProxy = gameObject().GetComponent<ClickProxy>();
    if (ClickProxy* proxy = clickProxy.Get()) {
        proxy->clickAction.AddListener([this](glm::vec3 worldPos) { OnClick(worldPos); });
    } else {
        spdlog::error("PointView on {}: no ClickProxy, the dot cannot be tapped", gameObject().name());
    }
}

void PointView::SetData(glm::ivec2 _pos, GeckoView* _geckoView)
{
    m_geckoView = _geckoView;
    pos = _pos;
    // A null view counts as not escaped, so the cell starts in use.
    const bool escaped = _geckoView && _geckoView->info().Escape();
    InUse = !escaped;
    ShowMarker(escaped);
    // AniPlay ends at scale 0, so a reused dot would stay invisible without this.
    transform().SetLocalScale(glm::vec3(1.0f));
}

void PointView::SetUse(bool isUse)
{
    InUse = isUse;
    ShowMarker(!isUse);
}

void PointView::OnHit(glm::vec3 dir)
{
    if (m_geckoView) {
        m_geckoView->OnHit(this, dir);
    }
}

void PointView::AniPlay()
{
    // Stops a pop still running, so two tweens never drive the same scale.
    tween.Kill();
    eng::Transform& t = transform();
    tween = eng::Tweens::Scale(t, POP_SCALE, POP_SECONDS).SetEase(eng::Ease::Linear).OnComplete([this, &t] {
        // Stored in the same handle, so Kill reaches the shrinking half too; both halves take 0.3
        // s together.
        tween = eng::Tweens::Scale(t, 0.0f, POP_SECONDS).SetEase(eng::Ease::Linear);
    });
}

void PointView::ClearData()
{
    // The tween's callback holds this and the transform, so it is stopped before the object is
    // recycled.
    tween.Kill();
    tween = {};
    m_geckoView = nullptr;
    ObjectPool::Instance().Recycle(&gameObject());
}

void PointView::OnClick(glm::vec3 worldPos) { GeckoMgr::Instance().OnPointClick(*this, worldPos); }

bool PointView::MarkerShown() const
{
    const eng::GameObject* marker = dotGo.Get();
    return marker && marker->activeSelf();
}

void PointView::ShowMarker(bool show)
{
    eng::GameObject* marker = dotGo.Get();
    if (!marker && show) {
        // Made the first time its cell is freed: most cells of a board keep their gecko to the end. Without its
        // template (the pool says so once) the cell is left unmarked.
        marker = ObjectPool::Instance().Get("Other", MARKER_TEMPLATE, &transform(), false);
        dotGo = marker;
    }
    if (marker) {
        marker->SetActive(show);
    }
}

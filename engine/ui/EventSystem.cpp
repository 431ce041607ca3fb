/*
 * Turns touch and mouse input into press, click, hover and drag calls on the components under the
 * pointer. The most recently enabled system runs Process in its Update, which passes input to
 * PointerDown, PointerMove and PointerUp. These raycast through the canvases from the top down,
 * search up the hierarchy for a handler and call it through Send. What must last from press to
 * release lives in one slot per pointer, which refers to objects by reference because a handler
 * may destroy them.
 */
#include "engine/ui/EventSystem.h"

#include <array>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UIJson.h"
#include "engine/ui/UILayout.h"

namespace eng {

ENG_REGISTER_COMPONENT(EventSystem)

namespace {

std::vector<EventSystem*>& Systems()
{
    static std::vector<EventSystem*> systems;
    return systems;
}

// A component without the filter interface takes every kind of event while enabled. One with it
// can refuse single kinds, and GetEventHandler then goes on to look further up.
bool Accepts(Component& c, PointerEventKind kind)
{
    if (!c.isActiveAndEnabled()) {
        return false;
    }
    const auto* filter = dynamic_cast<const IPointerEventFilter*>(&c);
    return !filter || filter->AcceptsPointerEvent(kind);
}

// Sends to every component of the object that takes the event; the object may be destroyed meanwhile.
template <class Handler, class Call>
void Send(GameObject* object, PointerEventKind kind, Call call)
{
    if (!object) {
        return;
    }
    constexpr std::size_t MAX_TARGETS = 16;
    // Targets are gathered before the first call, because a handler may add or remove components
    // and so change the list being walked. Matches beyond MAX_TARGETS are not called.
    std::array<Ref<Component>, MAX_TARGETS> targets;
    std::size_t count = 0;
    for (const auto& c : object->components()) {
        if (count < MAX_TARGETS && dynamic_cast<Handler*>(c.get()) && Accepts(*c, kind)) {
            targets[count++] = c.get();
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Checked again just before each call, since an earlier handler may have destroyed or
        // disabled this component.
        if (Component* c = targets[i].Get(); c && c->isActiveAndEnabled()) {
            call(*dynamic_cast<Handler*>(c));
        }
    }
}

}  // namespace

// Finds the nearest object, from start upwards, with an enabled component that implements Handler
// and accepts this kind of event. A null start gives null.
template <class Handler>
GameObject* EventSystem::GetEventHandler(GameObject* start, PointerEventKind kind)
{
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
        GameObject& object = t->gameObject();
        for (const auto& c : object.components()) {
            if (dynamic_cast<Handler*>(c.get()) && Accepts(*c, kind)) {
                return &object;
            }
        }
    }
    return nullptr;
}

// The template's body is in this source file, so each handler type that other files use needs an
// explicit instantiation here.
template GameObject* EventSystem::GetEventHandler<IPointerDownHandler>(GameObject*, PointerEventKind);
template GameObject* EventSystem::GetEventHandler<IPointerUpHandler>(GameObject*, PointerEventKind);
template GameObject* EventSystem::GetEventHandler<IPointerClickHandler>(GameObject*, PointerEventKind);
template GameObject* EventSystem::GetEventHandler<IPointerEnterHandler>(GameObject*, PointerEventKind);
template GameObject* EventSystem::GetEventHandler<IPointerExitHandler>(GameObject*, PointerEventKind);
template GameObject* EventSystem::GetEventHandler<IBeginDragHandler>(GameObject*, PointerEventKind);
template GameObject* EventSystem::GetEventHandler<IDragHandler>(GameObject*, PointerEventKind);
template GameObject* EventSystem::GetEventHandler<IEndDragHandler>(GameObject*, PointerEventKind);

void EventSystem::Load(const nlohmann::json& s) { dragThreshold = UIJson::Float(s, "dragThreshold", dragThreshold); }

void EventSystem::OnEnable()
{
    // Removing before appending moves a system enabled again to the back, where current() looks.
    // When it is disabled, the one before it takes over.
    std::erase(Systems(), this);
    Systems().push_back(this);
}

void EventSystem::OnDisable()
{
    std::erase(Systems(), this);
    // Pointers held now are let go without clicks.
    for (std::size_t i = 0; i < m_pointers.size(); ++i) {
        Pointer& p = m_pointers[i];
        if (p.down) {
            // The stored position is passed, so no move is made of it. As a cancelled release it
            // sends no click, but the pressed, dragged and hovered objects still hear their up,
            // end of drag and exit.
            PointerUp(p.data.pointerId, p.data.position, true);
        }
    }
}

EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::Update()
{
    if (current() == this) {
        Process();
    }
}

bool EventSystem::Raycast(glm::vec2 screen, RaycastResult& result)
{
    UILayout::Update();
    // A raycaster of the game's may ask for raycasts itself: each nesting level keeps its own list.
    static std::vector<Canvas*> kept[2];
    static int depth = 0;
    std::vector<Canvas*> extra;
    std::vector<Canvas*>& order = depth < 2 ? kept[depth] : extra;
    // Raises the level after its list was chosen and lowers it on every way out, including the
    // early return on a hit. The outermost call uses kept[0], one nested inside it kept[1], and
    // deeper ones the local vector.
    struct Nesting {
        int& d;
        explicit Nesting(int& v) : d(v) { ++d; }
        ~Nesting() { --d; }
    } nesting(depth);
    Canvas::DrawOrder(order);
    // DrawOrder puts the bottom canvas first, so walking backwards lets the topmost canvas with a
    // hit win.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Canvas& canvas = **it;
        RaycastResult hit;
        GraphicRaycaster* raycaster = canvas.gameObject().GetComponent<GraphicRaycaster>();
        // A canvas without an enabled raycaster is still tested, through the static version.
        const bool found = raycaster && raycaster->isActiveAndEnabled() ? raycaster->Raycast(canvas, screen, hit)
                                                                         : GraphicRaycaster::RaycastCanvas(canvas, screen, hit);
        if (found && hit.IsValid()) {
            result = hit;
            return true;
        }
    }
    result = RaycastResult{};
    return false;
}

bool EventSystem::IsPointOverUI(glm::vec2 screen)
{
    RaycastResult hit;
    return Raycast(screen, hit);
}

bool EventSystem::IsPointerOverUI(int pointerId)
{
    // A negative id asks about any pointer: any touch, or the mouse when there are no touches. A
    // finger id matches that touch alone, and gives false when nothing touches the screen.
    const int touches = Input::TouchCount();
    if (touches > 0) {
        for (int i = 0; i < touches; ++i) {
            const Touch t = Input::GetTouch(i);
            if ((pointerId < 0 || t.fingerId == pointerId) && IsPointOverUI(t.position)) {
                return true;
            }
        }
        return false;
    }
    return pointerId < 0 && IsPointOverUI(Input::MousePosition());
}

// Negative ids share the mouse slot; fingers use the slots before it. For a finger that is not
// down this returns a free slot, so callers must test down before treating it as a running press.
// Null means that all finger slots are taken, and that finger is ignored.
EventSystem::Pointer* EventSystem::Slot(int pointerId)
{
    if (pointerId < 0) {
        return &m_pointers[MOUSE_SLOT];
    }
    // Fingers keep their slot for as long as they are down.
    for (int i = 0; i < MOUSE_SLOT; ++i) {
        Pointer& p = m_pointers[static_cast<std::size_t>(i)];
        if (p.down && p.data.pointerId == pointerId) {
            return &p;
        }
    }
    for (int i = 0; i < MOUSE_SLOT; ++i) {
        Pointer& p = m_pointers[static_cast<std::size_t>(i)];
        if (!p.down) {
            return &p;
        }
    }
    return nullptr;
}

void EventSystem::Process()
{
    const int touches = Input::TouchCount();
    if (touches > 0) {
        for (int i = 0; i < touches; ++i) {
            const Touch t = Input::GetTouch(i);
            switch (t.phase) {
            case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: PointerMove(t.fingerId, t.position); break;
            case TouchPhase::Ended: PointerUp(t.fingerId, t.position); break;
            case TouchPhase::Canceled: PointerUp(t.fingerId, t.position, true); break;
            }
        }
        return;
    }
    const glm::vec2 mouse = Input::MousePosition();
    if (m_pointers[MOUSE_SLOT].down && !Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) {
        // Let go while touches were being read: no click for a release nobody saw.
        PointerUp(-1, mouse, true);
    }
    // Down, move and up are handled in this order, so a press and release reported in the same
    // frame still make a complete click.
    if (Input::GetMouseButtonDown(0)) {
        PointerDown(-1, mouse);
    }
    if (Input::GetMouseButton(0) || m_pointers[MOUSE_SLOT].down) {
        PointerMove(-1, mouse);
    }
    if (Input::GetMouseButtonUp(0)) {
        PointerUp(-1, mouse);
    }
}

void EventSystem::UpdateHover(Pointer& p, const RaycastResult& hit)
{
    // Comparing handlers and not the raw hits means that moving between two children of one button
    // sends neither exit nor enter.
    GameObject* target = GetEventHandler<IPointerEnterHandler>(hit.gameObject.Get(), PointerEventKind::Enter);
    GameObject* previous = p.data.pointerEnter.Get();
    if (target == previous) {
        return;
    }
    if (previous) {
        Send<IPointerExitHandler>(previous, PointerEventKind::Exit, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    }
    // Changed between the two calls: exit handlers still find the old object in pointerEnter,
    // enter handlers the new one.
    p.data.pointerEnter = target;
    if (target) {
        Send<IPointerEnterHandler>(target, PointerEventKind::Enter,
                                   [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
    }
}

void EventSystem::PointerDown(int pointerId, glm::vec2 position)
{
    Pointer* p = Slot(pointerId);
    if (!p) {
        return;
    }
    // A slot still down means that the earlier release was never handled. That press is ended as
    // cancelled first, so its objects hear their release before the data is reset.
    if (p->down) {
        PointerUp(pointerId, p->data.position, true);
    }
    p->down = true;
    PointerEventData& d = p->data;
    d = PointerEventData{};
    d.pointerId = pointerId;
    d.position = position;
    d.pressPosition = position;
    d.eligibleForClick = true;
    Raycast(position, d.pointerCurrentRaycast);
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    GameObject* hit = d.pointerCurrentRaycast.gameObject.Get();
    UpdateHover(*p, d.pointerCurrentRaycast);

    // The press belongs to the nearest object that takes presses or clicks; it hears the press if it takes it.
    GameObject* pressed = nullptr;
    for (Transform* t = hit ? &hit->transform() : nullptr; t && !pressed; t = t->parent()) {
        GameObject* o = &t->gameObject();
        // GetEventHandler returns its start only if that very object has an accepting component,
        // so the comparison tests one object at a time. A child that takes only presses therefore
        // wins over a parent that takes clicks, and the parent gets no click from this press.
        if (GetEventHandler<IPointerDownHandler>(o, PointerEventKind::Down) == o ||
            GetEventHandler<IPointerClickHandler>(o, PointerEventKind::Click) == o) {
            pressed = o;
        }
    }
    Send<IPointerDownHandler>(pressed, PointerEventKind::Down, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    d.pointerPress = pressed;
    d.rawPointerPress = hit;
    // Searched from the hit object separately from the press, so a button inside a draggable list
    // can take the press while the list takes the drag.
    d.pointerDrag = GetEventHandler<IDragHandler>(hit, PointerEventKind::Drag);
}

void EventSystem::PointerMove(int pointerId, glm::vec2 position)
{
    Pointer* p = Slot(pointerId);
    if (!p || !p->down) {
        return;
    }
    PointerEventData& d = p->data;
    d.delta = position - d.position;
    d.position = position;
    // A resting pointer is not raycast again, so an element that moves under it gets its enter
    // only with the next movement.
    if (d.delta != glm::vec2(0.0f)) {
        Raycast(position, d.pointerCurrentRaycast);
        UpdateHover(*p, d.pointerCurrentRaycast);
    }
    GameObject* drag = d.pointerDrag.Get();
    // The distance is measured from where the press began, not from the last position, so slow
    // movement adds up. With a threshold of 10, an offset of (6, 8) has length 10 and starts the
    // drag. From then on this press can no longer become a click.
    if (drag && !d.dragging && glm::length(position - d.pressPosition) >= dragThreshold) {
        d.dragging = true;
        d.eligibleForClick = false;
        // Whatever took the press lets go when something else takes the drag.
        if (GameObject* pressed = d.pointerPress.Get(); pressed && pressed != drag) {
            Send<IPointerUpHandler>(pressed, PointerEventKind::Up, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            // With the press cleared, PointerUp does not send this object a second release.
            d.pointerPress.Reset();
        }
        Send<IBeginDragHandler>(drag, PointerEventKind::BeginDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    }
    if (d.dragging && d.delta != glm::vec2(0.0f)) {
        // Read again because the begin handler may have destroyed the object. The first drag
        // follows the begin in the same call and carries only this move's delta, not the whole way
        // from the press.
        if (GameObject* target = d.pointerDrag.Get()) {
            Send<IDragHandler>(target, PointerEventKind::Drag, [&](IDragHandler& h) { h.OnDrag(d); });
        }
    }
}

void EventSystem::PointerUp(int pointerId, glm::vec2 position, bool cancelled)
{
    Pointer* p = Slot(pointerId);
    if (!p || !p->down) {
        return;
    }
    // A release at a new position is handled as a move first, so a quick flick can still pass the
    // threshold and end as a drag and not as a click.
    if (position != p->data.position) {
        PointerMove(pointerId, position);
    }
    PointerEventData& d = p->data;
    if (!cancelled) {
        // Cast again even if the pointer did not move, since the elements under it may have
        // changed since the last cast. A cancelled release cannot click and does without it.
        Raycast(position, d.pointerCurrentRaycast);
    }
    GameObject* pressed = d.pointerPress.Get();
    if (pressed) {
        Send<IPointerUpHandler>(pressed, PointerEventKind::Up, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    }
    // A click needs a release that was not cancelled, no drag begun, and a click handler under the
    // pointer that is the pressed object itself. Releasing over another child of the same button
    // still counts.
    if (!cancelled && pressed && d.eligibleForClick &&
        GetEventHandler<IPointerClickHandler>(d.pointerCurrentRaycast.gameObject.Get(), PointerEventKind::Click) ==
            pressed) {
        ++d.clickCount;
        Send<IPointerClickHandler>(pressed, PointerEventKind::Click,
                                   [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    // Sent for a cancelled pointer as well, so a drag that began is closed for its target. It
    // comes after the up call.
    if (d.dragging) {
        Send<IEndDragHandler>(d.pointerDrag.Get(), PointerEventKind::EndDrag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    // A finger leaves with its press; the mouse stays where it is.
    if (pointerId >= 0 || cancelled) {
        // An empty hit has no target, so the hovered object gets its exit and nothing is entered.
        UpdateHover(*p, RaycastResult{});
    }
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.pointerDrag.Reset();
    d.rawPointerPress.Reset();
    // The slot is freed last, after the handlers above have run with its data.
    p->down = false;
}

}  // namespace eng

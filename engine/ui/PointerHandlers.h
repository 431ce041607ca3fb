#pragma once

namespace eng {

struct PointerEventData;

// The pointer events a component can take. The event system sends each to the first object, from the
// hit element upwards, with an active component that takes it; every such component of that object
// receives it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

// A press and release on the same object, without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

// Once the pointer has moved the drag threshold away from where it was pressed.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};

// Every frame the pointer moves while dragging; also what makes an object the drag target.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

enum class PointerEventKind { Down, Up, Click, Enter, Exit, BeginDrag, Drag, EndDrag };

// A component that takes only some of the events its interfaces promise (an EventTrigger takes those it
// has listeners for), so the others pass on to the objects above.
class IPointerEventFilter {
public:
    virtual ~IPointerEventFilter() = default;
    virtual bool AcceptsPointerEvent(PointerEventKind kind) const = 0;
};

}  // namespace eng

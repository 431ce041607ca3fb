#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UIEvent.h"

namespace eng {

// Listeners per pointer event type, for code that wants events without a component of its own.
// Entries run in order; several entries may share a type. The object takes only the event types it has
// entries for, so other events pass on to the objects above it.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IPointerEventFilter {
    ENG_COMPONENT("EventTrigger")

public:
    // The usual numbering of these event types.
    enum class EventTriggerType {
        PointerEnter = 0,
        PointerExit = 1,
        PointerDown = 2,
        PointerUp = 3,
        PointerClick = 4,
        Drag = 5,
        BeginDrag = 13,
        EndDrag = 14,
    };

    struct Entry {
        EventTriggerType eventID;
        UIEvent<PointerEventData&> callback;
    };

    // Adds to the first entry of the type, making one at the end when there is none; returns the
    // listener's id.
    int AddListener(EventTriggerType type, UIEvent<PointerEventData&>::Listener listener);
    // Removes the listener from every entry of the type.
    void RemoveListener(EventTriggerType type, int listenerId);
    void RemoveAllListeners(EventTriggerType type);
    Entry& GetOrAddEntry(EventTriggerType type);
    const std::vector<std::unique_ptr<Entry>>& triggers() const { return m_triggers; }

    void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
    void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
    void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
    bool AcceptsPointerEvent(PointerEventKind kind) const override;

private:
    void Fire(EventTriggerType type, PointerEventData& data);
    bool Has(EventTriggerType type) const;

    std::vector<std::unique_ptr<Entry>> m_triggers;
};

}  // namespace eng

/*
 * Keeps a list of entries, each pairing an event type with its callbacks, and passes every pointer
 * event the component receives to the entries of that type. The listener methods edit this list,
 * AcceptsPointerEvent answers from it whether the object takes an event, and Fire runs the
 * callbacks.
 */
#include "engine/ui/EventTrigger.h"

namespace eng {

ENG_REGISTER_COMPONENT(EventTrigger)

int EventTrigger::AddListener(EventTriggerType type, UIEvent<PointerEventData&>::Listener listener)
{
    return GetOrAddEntry(type).callback.AddListener(std::move(listener));
}

void EventTrigger::RemoveListener(EventTriggerType type, int listenerId)
{
    // Entries stay in the list even when their last listener goes, so references from
    // GetOrAddEntry remain valid.
    for (auto& e : m_triggers) {
        if (e->eventID == type) {
            e->callback.RemoveListener(listenerId);
        }
    }
}

void EventTrigger::RemoveAllListeners(EventTriggerType type)
{
    for (auto& e : m_triggers) {
        if (e->eventID == type) {
            e->callback.RemoveAllListeners();
        }
    }
}

EventTrigger::Entry& EventTrigger::GetOrAddEntry(EventTriggerType type)
{
    for (auto& e : m_triggers) {
        if (e->eventID == type) {
            return *e;
        }
    }
    // Each entry has its own heap allocation, so growing the vector moves only pointers and a
    // callback being invoked stays where it is.
    m_triggers.push_back(std::make_unique<Entry>(Entry{type, {}}));
    return *m_triggers.back();
}

bool EventTrigger::Has(EventTriggerType type) const
{
    for (const auto& e : m_triggers) {
        // An entry without listeners does not count, so it does not keep the event from other
        // objects.
        if (e->eventID == type && e->callback.ListenerCount() > 0) {
            return true;
        }
    }
    return false;
}

bool EventTrigger::AcceptsPointerEvent(PointerEventKind kind) const
{
    switch (kind) {
    case PointerEventKind::Down: return Has(EventTriggerType::PointerDown);
    case PointerEventKind::Up: return Has(EventTriggerType::PointerUp);
    case PointerEventKind::Click: return Has(EventTriggerType::PointerClick);
    case PointerEventKind::Enter: return Has(EventTriggerType::PointerEnter);
    case PointerEventKind::Exit: return Has(EventTriggerType::PointerExit);
    // A drag's three parts go together: a trigger that listens to any of them takes the drag.
    case PointerEventKind::BeginDrag:
    case PointerEventKind::Drag:
    case PointerEventKind::EndDrag:
        // With only an EndDrag listener, BeginDrag and Drag are accepted too, and Fire simply
        // finds nothing to run for them.
        return Has(EventTriggerType::Drag) || Has(EventTriggerType::BeginDrag) || Has(EventTriggerType::EndDrag);
    }
    return false;
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& data)
{
    // Entries may be added while listeners run; the index walk survives that.
    for (std::size_t i = 0; i < m_triggers.size(); ++i) {
        if (m_triggers[i]->eventID == type) {
            m_triggers[i]->callback.Invoke(data);
        }
    }
}

}  // namespace eng

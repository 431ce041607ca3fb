/*
 * Plays a list of tweens and callbacks as one tween. Insertions sort the items by start time and
 * grow the length, which becomes the loop duration of the base class. Render turns elapsed time
 * into a loop and a position, finishes the loops passed on the way and has Walk carry the items
 * from the old position to the new one. Children are moved by GoTo in their own local time, and a
 * callback that kills or moves the sequence ends the walk early.
 */
#include "engine/anim/SequenceTween.h"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

namespace eng {

SequenceTween::SequenceTween()
{
    ease = Ease::Linear;
    SetDuration(0.0f);
}

SequenceTween::~SequenceTween()
{
    for (Item& item : m_items) {
        if (item.tween) {
            Tweens::ReleaseNested(item.handle);
        }
    }
}

void SequenceTween::Place(Item item)
{
    // Equal starts go after the ones already there, and Walk relies on the order to stop at the
    // first item beyond its target.
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), item.start,
                                     [](double start, const Item& i) { return start < i.start; });
    m_items.insert(at, std::move(item));
    m_loopDuration = m_length;
    duration = static_cast<float>(m_length);
}

void SequenceTween::Insert(double at, Tween& tween)
{
    if (tween.speedBased) {
        spdlog::warn("A speed-based tween in a sequence plays for its speed value in seconds");
        tween.speedBased = false;
    }
    // The delay has to be read before MakeNested clears it, and the span after, since that call
    // turns endless loops into one. With at = 2, delay 0.5 and three loops of 1 second, the item
    // runs from 2.5 to 5.5.
    at = std::max(0.0, at + tween.delay);
    tween.MakeNested();
    const double span = tween.FullDuration();
    m_lastInsert = at;
    m_length = std::max(m_length, at + span);
    if (!target && !guard) {
        // Lets Kill(object) and the object's destruction reach a sequence built from that object's tweens.
        target = tween.target;
        guard = tween.guard;
    }
    Place({at, span, &tween, Tweens::HandleOf(tween), {}, 0});
}

void SequenceTween::InsertCallback(double at, std::function<void()> callback)
{
    at = std::max(0.0, at);
    m_lastInsert = at;
    m_length = std::max(m_length, at);
    Place({at, 0.0, nullptr, {}, std::move(callback), 0});
}

void SequenceTween::AppendInterval(double seconds)
{
    m_lastInsert = m_length;
    m_length += std::max(0.0, seconds);
    m_loopDuration = m_length;
    duration = static_cast<float>(m_length);
}

void SequenceTween::Render(double elapsed, unsigned epoch)
{
    if (m_length <= 0.0) {
        Walk(0.0, 0.0, epoch);
        return;
    }
    int loop = 0;
    double local = 0.0;
    Locate(elapsed, loop, local);
    if (loop < m_loop) {
        RewindValues();
    }
    // Loops passed are walked to their end, so a long frame skips none of their items. With length
    // 2 and Restart, going from 0 to 5 walks 0 to 2 twice, rewinding after each, then 0 to 1.
    while (m_loop < loop) {
        if (!Walk(m_pos, Forward(m_loop) ? m_length : 0.0, epoch)) {
            return;
        }
        ++m_loop;
        if (loopType == LoopType::Restart) {
            RewindItems();
        }
    }
    Walk(m_pos, Forward(loop) ? local : m_length - local, epoch);
}

bool SequenceTween::Walk(double a, double b, unsigned epoch)
{
    const bool fresh = m_fresh;
    m_fresh = false;
    const bool backward = b < a;
    if (backward != m_backward) {
        m_backward = backward;
        ++m_pass;
    }
    if (!backward && (b > a || fresh)) {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            Item& item = m_items[i];
            if (item.start > b) {
                break;
            }
            if (!item.tween) {
                // Forward covers (a, b] and backward [b, a), so a callback at 1 runs when 0.5 to 1
                // is walked but not again from 1 to 1.5. Only a fresh pass includes its starting
                // point, which lets a callback at 0 run.
                if ((item.start > a || (fresh && item.start >= a)) && item.pass != m_pass) {
                    item.pass = m_pass;
                    if (!Fire(item.callback, epoch)) {
                        return false;
                    }
                }
                continue;
            }
            Tween& child = *item.tween;
            if (child.dead()) {
                continue;
            }
            if (!child.GuardAlive()) {
                child.KillSilently();
                continue;
            }
            const double to = std::clamp(b - item.start, 0.0, item.length);
            // A child already at its target is left alone, unless that is its full length and it
            // has not completed: it still needs the GoTo that fires its completion.
            if (child.started() && child.elapsed() >= to && (to < item.length || child.completed())) {
                continue;
            }
            if (child.EnsureStarted()) {
                child.GoTo(to);
            }
            if (Aborted(epoch)) {
                return false;
            }
        }
    } else if (backward) {
        // Last start first, so where items overlap on one value the earliest one writes last and
        // its value stands.
        for (std::size_t i = m_items.size(); i-- > 0;) {
            Item& item = m_items[i];
            if (!item.tween) {
                if (item.start >= b && item.start < a && item.pass != m_pass) {
                    item.pass = m_pass;
                    if (!Fire(item.callback, epoch)) {
                        return false;
                    }
                }
                continue;
            }
            Tween& child = *item.tween;
            if (child.dead() || !child.started()) {
                continue;
            }
            if (!child.GuardAlive()) {
                child.KillSilently();
                continue;
            }
            const double to = std::clamp(b - item.start, 0.0, item.length);
            if (child.elapsed() > to) {
                child.GoTo(to);
                if (Aborted(epoch)) {
                    return false;
                }
            }
        }
    }
    m_pos = b;
    return true;
}

void SequenceTween::RewindItems()
{
    for (std::size_t i = m_items.size(); i-- > 0;) {
        Tween* child = m_items[i].tween;
        if (!child || child->dead() || !child->started()) {
            continue;
        }
        if (!child->GuardAlive()) {
            child->KillSilently();
        } else if (child->elapsed() > 0.0 || child->completed()) {
            child->Rewind();
        }
    }
    m_pos = 0.0;
    m_fresh = true;
    m_backward = false;
    // The new pass number lets the callbacks run again.
    ++m_pass;
}

void SequenceTween::RewindValues()
{
    RewindItems();
    m_loop = 0;
}

void SequenceTween::OnKilled()
{
    for (Item& item : m_items) {
        if (item.tween) {
            // The children's own onKill callbacks do not run here; the destructor releases the
            // children later.
            item.tween->KillSilently();
        }
    }
}

}  // namespace eng

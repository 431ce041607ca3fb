#pragma once

#include <functional>
#include <vector>

#include "engine/anim/Tween.h"

namespace eng {

// A timeline of tweens, intervals and callbacks. It drives the tweens placed in it; they stay in the
// registry (their handles still resolve) and are freed with it.
class SequenceTween final : public Tween {
public:
    SequenceTween();
    ~SequenceTween() override;

    // `at` in seconds from the sequence start; the tween's delay is added to it.
    void Insert(double at, Tween& tween);
    void InsertCallback(double at, std::function<void()> callback);
    void AppendInterval(double seconds);
    double length() const { return m_length; }
    double lastInsert() const { return m_lastInsert; }

protected:
    void Render(double elapsed, unsigned epoch) override;
    void RewindValues() override;
    void OnKilled() override;

private:
    struct Item {
        double start = 0.0;
        double length = 0.0;     // over all the tween's loops
        Tween* tween = nullptr;  // null for a callback
        TweenHandle handle;      // frees the tween with the sequence
        std::function<void()> callback;
        unsigned pass = 0;  // the pass in which the callback last ran
    };

    void Place(Item item);
    // Moves the timeline from position a to b within one loop, forward or back.
    bool Walk(double a, double b, unsigned epoch);
    bool Forward(int loop) const { return loopType != LoopType::Yoyo || loop % 2 == 0; }
    void RewindItems();

    std::vector<Item> m_items;  // by start, then in the order placed
    double m_length = 0.0;
    double m_lastInsert = 0.0;
    int m_loop = 0;
    double m_pos = 0.0;
    bool m_fresh = true;  // at the start of a forward pass whose position 0 has not been visited
    // A pass is a run of the timeline in one direction; a callback runs at most once per pass, also when
    // a callback completes the sequence while it is being walked.
    unsigned m_pass = 1;
    bool m_backward = false;
};

}  // namespace eng

#pragma once

namespace eng {

class Canvas;
class Transform;

// The layout pass: keeps every active element's anchored position across changes of its parent's size,
// lets self-sizing elements (column and aspect fitters) and layout groups place themselves and their
// children, parents before children.
// Run before drawing and before pointer events are hit-tested; cheap when nothing changed.
class UILayout {
public:
    static void Update();
    static void UpdateCanvas(Canvas& rootCanvas);

private:
    static void Visit(Transform& node);
};

}  // namespace eng

#pragma once

#include <cstddef>

namespace eng {

class Canvas;

// Draws every canvas, bottom first, in one render pass after the world.
// Each canvas's elements are collected in hierarchy order with their alpha (alpha groups), clip (rect
// masks) and screen bounds, then batched the way UI toolkits do: an element's depth is one more than
// that of any earlier overlapping element it cannot share a draw call with, and elements of equal depth,
// texture and clip are drawn together. What is drawn is what hierarchy order would draw, in few
// DrawGeometry calls. Vertex and index buffers are kept between frames. What lies under the last opaque
// picture over the whole screen is not drawn; when everything from that picture up is drawn as in the frame
// before, the screen the renderer's surface kept then is put back instead (a window at rest costs a copy).
class UIRenderer {
public:
    struct Stats {
        int canvases = 0;
        int graphics = 0;   // elements drawn
        int drawCalls = 0;  // DrawGeometry calls
        int triangles = 0;
        int coveredCalls = 0;      // calls not made: an opaque picture over the whole screen hides them
        bool keptPicture = false;  // drawn as the last frame left it (nothing from the cover up changed)
    };

    // Adds the pass to the frame loop (once); returns the hook id.
    static int Install(int order = 1000);
    static void Uninstall();
    // Prepare, then Submit.
    static void Render();
    // Layout of every canvas and its batches for this frame, without drawing.
    static void Prepare();
    // The prepared batches, to the renderer.
    static void Submit();
    static const Stats& LastFrame();

private:
    static void PrepareCanvas(Canvas& canvas);
};

}  // namespace eng

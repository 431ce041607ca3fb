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
// picture over the whole screen is not drawn. The batches from the bottom drawn as in the frame before are kept
// as a picture (in a renderer that draws into a surface) over a known screen: that opaque picture, or what the
// passes before reported of the screen. Then they come back as a copy of their tiles, drawn again only where the
// screen under them changed. Above them, when little changes from frame to frame, the whole picture of the frame
// before comes back but in the 16-pixel tiles that changed (under the batches, or where a batch that changed lies
// now or lay), where the batches reaching them are drawn again (a window at rest costs a copy, a pulsing icon its
// own tiles).
class UIRenderer {
public:
    struct Stats {
        int canvases = 0;
        int graphics = 0;   // elements drawn
        int drawCalls = 0;  // DrawGeometry calls
        int triangles = 0;
        int coveredCalls = 0;      // calls not made: an opaque picture over the whole screen hides them
        bool keptPicture = false;  // drawn as the last frame left it (nothing from the cover up changed)
        int keptBatches = 0;       // batches whose pixels came back from the picture kept of them
        bool patched = false;      // the frame before's picture drawn again only where it changed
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
    // Off, every frame draws all from nothing, leaving the kept picture as it is: the picture keeping is held to.
    static void SetKeptPictures(bool enabled);
    // Memory the kept pictures hold; given back once they go unused for a couple of seconds.
    static std::size_t KeptBytes();

private:
    static void PrepareCanvas(Canvas& canvas);
};

}  // namespace eng

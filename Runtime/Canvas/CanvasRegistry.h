#pragma once
// What the canvases and their renderers enter and the canvas manager reads each frame: the top
// canvases in drawing order and each canvas's changed renderers. It only holds them: the canvas
// keeps the top list in order, a renderer keeps its place in a changed list. One per process,
// living as long as the canvas manager. Main thread only.
#include <map>
#include <vector>

class Canvas;
class CanvasRenderer;

class CanvasRegistry
{
public:
    CanvasRegistry();
    ~CanvasRegistry();
    CanvasRegistry(const CanvasRegistry&) = delete;
    CanvasRegistry& operator=(const CanvasRegistry&) = delete;

    // Every added canvas without a parent and every nested canvas with override sorting.
    std::vector<Canvas*>& GetTopCanvases() { return m_TopCanvases; }
    const std::vector<Canvas*>& GetTopCanvases() const { return m_TopCanvases; }
    // The canvas's changed renderers, each once, in the order they changed. A list keeps its
    // room, so a steady frame allocates nothing here.
    std::vector<CanvasRenderer*>& GetChangedRenderers(const Canvas& canvas) { return m_Changed[&canvas]; }
    // Null while no renderer of the canvas has changed since it was forgotten.
    std::vector<CanvasRenderer*>* FindChangedRenderers(const Canvas& canvas);
    const std::vector<CanvasRenderer*>* FindChangedRenderers(const Canvas& canvas) const;
    void ForgetChangedRenderers(const Canvas& canvas) { m_Changed.erase(&canvas); }

private:
    std::vector<Canvas*> m_TopCanvases;
    std::map<const Canvas*, std::vector<CanvasRenderer*>> m_Changed;
};

// Null outside the canvas manager's life.
CanvasRegistry* GetCanvasRegistry();

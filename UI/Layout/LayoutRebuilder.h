#pragma once
// The automatic layout's contracts and its rebuild. Layout elements report sizes, controllers set
// sizes and positions, groups arrange their children, self controllers size their own rectangle.
// A change marks its rectangle; the rebuilder finds the outermost rectangle whose layout depends
// on it (the layout root) and queues one rebuild of that root with the canvas update registry.
// A rebuild runs the horizontal passes before the vertical ones, so heights may depend on widths
// but never widths on heights. Main thread only.
#include <cstdint>

#include "UI/Events/UIBehaviourBase.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"

namespace KolviEngine::UI {

// A negative size means no opinion on that size.
class ILayoutElement
{
    KV_INTERFACE_CLASS(ILayoutElement)
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float get_minWidth() = 0;
    virtual float get_preferredWidth() = 0;
    virtual float get_flexibleWidth() = 0;
    virtual float get_minHeight() = 0;
    virtual float get_preferredHeight() = 0;
    virtual float get_flexibleHeight() = 0;
    virtual int32_t get_layoutPriority() = 0;
};

class ILayoutController
{
    KV_INTERFACE_CLASS(ILayoutController)
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller that arranges its children.
class ILayoutGroup : public ILayoutController
{
    KV_INTERFACE_CLASS(ILayoutGroup)
};

// A controller that changes its own rectangle.
class ILayoutSelfController : public ILayoutController
{
    KV_INTERFACE_CLASS(ILayoutSelfController)
};

class ILayoutIgnorer
{
    KV_INTERFACE_CLASS(ILayoutIgnorer)
    virtual bool get_ignoreLayout() = 0;
};

// One queued rebuild of a layout root. Two rebuilders of the same root are one element for the
// registry's queue: equal, with the root's hash code.
class LayoutRebuilder final : public sr::Object, public IRebuildableElement
{
    KV_CLASS(LayoutRebuilder, sr::Object)
public:
    using ComponentList = sr::List<sr::Ref<Component>>;

    // Queues a rebuild of the layout root above the rectangle; nothing for none, or for a
    // rectangle with neither a layout group above it nor a controller on itself.
    static void MarkLayoutForRebuild(RectTransform* rect);
    // The layout stage on the rectangle's subtree at once, the rectangle as the root.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Drops every entry that is a behaviour not active and enabled.
    static void StripDisabledBehavioursFromList(ComponentList& components);
    // The pool's release action: no root, hash 0.
    static void ClearRebuilder(sr::Ref<LayoutRebuilder> rebuilder);

    void Rebuild(RebuildStage stage) override;
    sr::Ref<Transform> GetTransform() override;
    bool IsDestroyed() override;
    // Back to the pool.
    void LayoutPassDone() override;
    void GraphicPassDone() override {}

    bool Equals(sr::Object* other) override;
    int32_t GetHashCode() override { return m_CachedHashCode; }
    sr::String* ToString() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    static void MarkLayoutRootForRebuild(RectTransform* controller);
    void Initialize(RectTransform* root);

    sr::Ref<RectTransform> m_ToRebuild;
    int32_t m_CachedHashCode = 0;
};

} // namespace KolviEngine::UI

#pragma once
// The layout roles of one rectangle's components, for the rebuild and the size queries. Which
// layout interfaces a C++ type implements, and where they sit in it, is worked out on the type's
// first component and kept (a type's bases never change), so no component is cast twice. An
// object's components with a role are kept too, with the engine's version of its component list:
// the engine is searched again only when the list changed, so adding, removing and reordering
// take effect at once. The enabled states are kept with the engine's hierarchy state version and
// read again whenever it moved (any enabling, disabling or activation anywhere). Main thread only.
#include <cstdint>
#include <vector>

#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

enum LayoutRole : uint32_t
{
    kLayoutElementRole = 1u << 0,
    kLayoutControllerRole = 1u << 1, // every controller: groups and self controllers too
    kLayoutSelfControllerRole = 1u << 2,
    kLayoutGroupRole = 1u << 3,
    kLayoutIgnorerRole = 1u << 4,
};

// The transform as a rectangle, or null: the exact class is compared first (a layout pass casts
// every child it visits), the class hierarchy searched only for another class.
inline RectTransform* AsRectTransform(Transform* transform)
{
    static const sr::ClassInfo* const rectClass = &RectTransform::Class();
    if (!transform)
        return nullptr;
    if (transform->GetClass() == rectClass)
        return static_cast<RectTransform*>(transform);
    return sr::As<RectTransform>(transform);
}

// A component with its layout roles and the interfaces they stand for (null where it has none).
// Written whole by the search: no member starts with a value of its own.
struct LayoutPart
{
    Component* component;
    uint32_t roles;
    ILayoutElement* element;
    ILayoutController* controller;
    ILayoutIgnorer* ignorer;
};

// The enabled components (behaviours active and enabled, or not behaviours) of an object that have
// one of the asked roles, in component order, held for the search's life; `owner` is any
// component of the object. Each search holds its own parts (a visited element measuring its
// children searches while its parent's search is alive): the first few in the search itself.
class LayoutPartSearch
{
public:
    LayoutPartSearch(Component& owner, uint32_t roles);
    ~LayoutPartSearch();
    LayoutPartSearch(const LayoutPartSearch&) = delete;
    LayoutPartSearch& operator=(const LayoutPartSearch&) = delete;

    int32_t Count() const { return m_Count; }
    const LayoutPart& operator[](int32_t i) const
    {
        return i < kInlineParts ? m_Inline[i] : (*m_More)[static_cast<size_t>(i - kInlineParts)];
    }
    // True when the rectangle (truthy) has an enabled component with one of the roles.
    static bool Any(RectTransform* rect, uint32_t roles);

private:
    static constexpr int32_t kInlineParts = 8;

    int32_t m_Count = 0;
    LayoutPart m_Inline[kInlineParts];
    // The parts past the inline ones (rare), in a list kept for reuse after the search.
    std::vector<LayoutPart>* m_More = nullptr;
};

} // namespace KolviEngine::UI

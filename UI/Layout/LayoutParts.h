#pragma once
// The layout roles of one rectangle's components, for the rebuild and the size queries. Which
// layout interfaces a C++ type implements, and where they sit in it, is worked out on the type's
// first component and kept (a type's bases never change), so no component is cast twice. An
// object's components with a role are kept too, with the engine's version of its component list:
// the engine is searched again only when the list changed, so adding, removing and reordering
// take effect at once. The enabled states are kept with the engine's hierarchy state version and
// read again whenever it moved (any enabling, disabling or activation anywhere), and so are a
// rectangle's children for the passes' walks over them. The version is read only where layout code
// may have run since it last was. Main thread only.
#include <cstdint>
#include <memory>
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
// `stateVersion`, when not 0, is the engine's hierarchy state version as the caller has just read
// it (no layout code ran since), so the search does not ask the engine for it again.
class LayoutPartSearch
{
public:
    LayoutPartSearch(Component& owner, uint32_t roles, int64_t stateVersion = 0);
    ~LayoutPartSearch()
    {
        if (m_More) [[unlikely]]
            ReleaseMore();
    }
    LayoutPartSearch(const LayoutPartSearch&) = delete;
    LayoutPartSearch& operator=(const LayoutPartSearch&) = delete;

    int32_t Count() const { return m_Count; }
    // The hierarchy state version the search was answered at.
    int64_t StateVersion() const { return m_StateVersion; }
    // True when the object is known to have had no children at that version (a walk over its
    // children then asks the engine for nothing).
    bool Childless() const { return m_Childless; }
    const LayoutPart& operator[](int32_t i) const
    {
        return i < kInlineParts ? m_Inline[i] : (*m_More)[static_cast<size_t>(i - kInlineParts)];
    }
    // True when the rectangle (truthy) has an enabled component with one of the roles.
    static bool Any(RectTransform* rect, uint32_t roles);

private:
    static constexpr int32_t kInlineParts = 8;

    [[gnu::noinline]] void AddMore(const LayoutPart& part);
    [[gnu::noinline]] void ReleaseMore();

    int32_t m_Count = 0;
    bool m_Childless;
    int64_t m_StateVersion;
    LayoutPart m_Inline[kInlineParts];
    // The parts past the inline ones (rare), in a list kept for reuse after the search.
    std::vector<LayoutPart>* m_More = nullptr;
};

// A rectangle's children as the engine listed them at one hierarchy state version, each with
// whether its object was active in the hierarchy then (false for a child that was not live) and
// the roles of its enabled parts then (0 for a child that is no live rectangle, every role when
// its parts were not known).
struct KeptChild
{
    Transform* child;
    bool active;
    uint32_t roles;
};
using KeptChildren = std::vector<KeptChild>;

// A walk over a rectangle's children in child order, counted when it starts, as a walk reading
// the child count once and then each child by its index. The children (and whether each one's
// object is active in the hierarchy) are listed from the engine once for a hierarchy state version
// and kept with the rectangle: while the version still reads what it did (nothing was reparented,
// reordered, activated or destroyed) a child is taken from that list, else asked of the engine by
// its index, and then held until the next one is asked for. The walk reads the version again only
// after a visit that ran layout code (`Visited(true)`): nothing else a walk does can change it.
// Twins live as long as their engine objects and a destroyed child moves the version, so a kept
// child is good while the version holds; a visit that runs layout code holds what it visits.
// Main thread only.
class LayoutChildren
{
public:
    // `stateVersion` as for LayoutPartSearch (0: read it).
    LayoutChildren(RectTransform& rect, int64_t stateVersion);
    // Right after a search on the rectangle, at its version. Most rectangles a pass visits are
    // leaves, which the search has told already.
    LayoutChildren(RectTransform& rect, const LayoutPartSearch& search)
        : m_Rect(rect), m_Version(search.StateVersion())
    {
        if (!search.Childless())
            List();
    }
    LayoutChildren(const LayoutChildren&) = delete;
    LayoutChildren& operator=(const LayoutChildren&) = delete;

    int32_t Count() const { return m_Count; }
    Transform* At(int32_t i) { return m_FromKept ? (*m_Kept)[static_cast<size_t>(i)].child : TakeFromEngine(i); }
    // Whether the object of `child`, the one `At(i)` just handed out, is active in the hierarchy.
    bool ActiveInHierarchy(int32_t i, Component& child) const
    {
        return m_FromKept ? (*m_Kept)[static_cast<size_t>(i)].active : child.IsGameObjectActiveInHierarchy();
    }
    // The roles of the enabled parts of the child `At(i)` hands out; every role when not known (a
    // pass may pass over a child without the roles it calls: visiting it would do nothing).
    uint32_t LiveRoles(int32_t i) const { return m_FromKept ? (*m_Kept)[static_cast<size_t>(i)].roles : ~0u; }
    // After each visit: whether it ran layout code.
    void Visited(bool ranLayoutCode);
    // The hierarchy state version while the kept list still stands, else 0.
    int64_t StateVersion() const;

private:
    void List();
    Transform* TakeFromEngine(int32_t i);

    RectTransform& m_Rect;
    int64_t m_Version;
    // Null for a rectangle without children (most of those a pass visits).
    std::shared_ptr<const KeptChildren> m_Kept;
    int32_t m_Count = 0;
    bool m_FromKept = true;
    sr::Ref<Transform> m_Held;
};

} // namespace KolviEngine::UI

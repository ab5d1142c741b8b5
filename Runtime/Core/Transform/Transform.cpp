/*
 * Stores local position, rotation and scale, links transforms into a tree and announces changes
 * through it. Immediate setters end in SendTransformChanged, which drops world caches, messages
 * the game object and recurses into the children. Deferred setters store the value but leave a
 * mask that a flush or the next announcement sends. A link has two sides, m_Father and the
 * parent's m_Children, and re-parenting must change both. Parentless transforms may also sit in a
 * scene's root list, which SetParent, AwakeFromLoad, MergeTransformInto and Cleanup update.
 * CheckConsistency repairs links that disagree.
 */
#include "Runtime/Core/Transform/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/SceneRoots.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"

using Kolvi::GameObject;

namespace
{
constexpr float kDeferredChangeEpsilon = 1e-5f;
constexpr int32_t kMaxFindDepth = 2000;
int32_t g_FindDepth = 0;
std::atomic<uint64_t> g_WatchedChangeCount{0};

float Distance(const Quaternionf& a, const Quaternionf& b)
{
    const Quaternionf d = a - b;
    return Sqrt(Dot(d, d));
}

} // namespace

uint64_t Transform::GetWatchedChangeCount()
{
    return g_WatchedChangeCount.load(std::memory_order_relaxed);
}

void Transform::NoteWatchedChange()
{
    // Relaxed order keeps the count exact but orders no other memory, so seeing a new count does
    // not prove that the changed values are visible to the reading thread.
    g_WatchedChangeCount.fetch_add(1, std::memory_order_relaxed);
}

Transform::Transform(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Children(label), m_SceneRootNode(this)
{
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    SetLocalRotationUnnormalized(NormalizeSafe(rotation));
}

void Transform::SetLocalRotationUnnormalized(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

// The scale and its kind must change together. For example (2, 2, 2) gives the uniform kind, while
// (1, -1, 1) has a negative product and gives the non-uniform mirrored one.
void Transform::SetLocalScaleNoNotify(const Vector3f& scale)
{
    m_LocalScale = scale;
    m_LocalScaleKind = ComputeLocalScaleKind(scale);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    SetLocalScaleNoNotify(scale);
    SendTransformChanged(kLocalValuesChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    const Quaternionf normalized = NormalizeSafe(rotation);
    const bool scaleChanged = !(scale == m_LocalScale);
    if (position == m_LocalPosition && normalized == m_LocalRotation && !scaleChanged)
        return;
    // The three values are stored before the one message goes out, so a listener cannot read a new
    // rotation beside an old position.
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    SetLocalScaleNoNotify(scale);
    SendTransformChanged(scaleChanged ? kLocalValuesChanged : kPositionAndRotationChanged);
}

// The value takes effect at once and only the message waits. The distance is measured from the
// stored value, so tiny steps add up: starting at 0, targets of 4e-6 and 8e-6 are dropped, and
// 1.2e-5 is stored.
void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (Magnitude(position - m_LocalPosition) <= kDeferredChangeEpsilon)
        return;
    m_LocalPosition = position;
    AddPendingChanges(kPositionChanged);
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // A quaternion and its negation describe the same rotation, so the nearer of the two counts.
    // Without the second distance a mere sign flip of a unit quaternion would measure 2 and queue
    // a change. The value is stored as given, so callers pass it normalized.
    if (std::min(Distance(rotation, m_LocalRotation), Distance(-rotation, m_LocalRotation)) <= kDeferredChangeEpsilon)
        return;
    m_LocalRotation = rotation;
    AddPendingChanges(kRotationChanged);
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (Magnitude(scale - m_LocalScale) <= kDeferredChangeEpsilon)
        return;
    SetLocalScaleNoNotify(scale);
    AddPendingChanges(kScaleChanged);
}

void Transform::FlushPendingChanges()
{
    if (m_PendingChanges != 0)
    {
        // Sending recurses through the subtree and merges the pending masks it meets there, so
        // descending from here as well would announce to the children twice.
        SendTransformChanged(m_PendingChanges);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->FlushPendingChanges();
}

// Flushes the parts of the subtree where no listener would hear it. False means that at least one
// pending change was left waiting for FlushPendingChanges.
bool Transform::FlushUnheardPendingChanges()
{
    if (m_PendingChanges != 0)
    {
        if (!IsAnnouncementUnheard())
            return false;
        SendTransformChanged(m_PendingChanges);
        return true;
    }
    bool flushed = true;
    // The compound assignment does not short-circuit, so the remaining children are still flushed
    // after one of them has refused.
    for (size_t i = 0; i < m_Children.size(); ++i)
        flushed &= m_Children[i]->FlushUnheardPendingChanges();
    return flushed;
}

// Whether announcing a pending change from here tells nobody: a pending mask holds only local
// value bits, so of SendTransformChanged's messages only the listeners' can follow.
bool Transform::IsAnnouncementUnheard() const
{
    if (m_HasChangedListener)
        return false;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (!m_Children[i]->IsAnnouncementUnheard())
            return false;
    return true;
}

// Copies the kind along with the scale it belongs to. Nothing is announced and the world cache is
// left alone, so the caller has to see to both.
void Transform::CopyLocalValues(const Transform& other)
{
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    m_LocalScaleKind = other.m_LocalScaleKind;
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    SetLocalScaleNoNotify(Vector3f::one);
    // Done here because SendTransformChanged, which would also drop the cache, runs only when
    // there is a game object.
    m_WorldCacheValid = 0;
    MarkChanged();
    if (GetGameObjectPtr())
        SendTransformChanged(kLocalValuesChanged);
}

// Merges the waiting mask with the new one, tells this game object, then passes the merged mask
// down marked as an ancestor's change. The pending mask is cleared before any message, so a
// handler that sets a value and re-enters does not send the same bits again.
void Transform::SendTransformChanged(uint32_t mask)
{
    const uint32_t pending = m_PendingChanges;
    m_PendingChanges = 0;
    const uint32_t combined = pending | mask;
    // With a change of its own waiting, this transform was not moved by an ancestor alone, so its
    // listeners do not get that flag. The children receive the unreduced mask.
    const uint32_t own = pending != 0 ? combined & ~uint32_t(kChangedByAncestor) : combined;
    // Must precede the messages, as a handler asking for world values would otherwise read the old
    // cache.
    m_WorldCacheValid = 0;
    MarkChanged();
    NotePictureChange();

    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && (m_HasChangedListener || (own & kParentChanged)))
    {
        if (m_HasChangedListener)
        {
            MessageData data = MessageData::Int(int32_t(own));
            gameObject->SendMessageAny(kOnTransformChanged, data);
        }
        if (own & (kParentChanged | kSiblingOrderChanged))
        {
            gameObject->ReevaluateActivation();
            MessageData none;
            gameObject->SendMessageAny(kOnTransformParentChanged, none);
        }
    }
    // The size is read anew on each pass, so a handler that alters the child list leaves no stale
    // iterator behind.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendTransformChanged(combined | kAncestorChanged);
}

// The silent counterpart of SendTransformChanged: it drops the caches of the whole subtree, sends
// no message and leaves pending masks waiting.
void Transform::InvalidateSubtreeCaches()
{
    NotePictureChange();
    m_WorldCacheValid = 0;
    MarkChanged();
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->InvalidateSubtreeCaches();
}

void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessage(message, data);
}

bool Transform::IsBeingDestroyed() const
{
    return GetGameObjectPtr() && GetGameObjectPtr()->IsDestroying();
}

bool Transform::IsActivating() const
{
    return GetGameObjectPtr() && GetGameObjectPtr()->IsActivating();
}

// Removes just the parent's entry. m_Father stays set: SetSiblingIndex needs it to insert again,
// and SetParent and CheckConsistency overwrite it afterwards.
void Transform::RemoveFromParentChildList()
{
    if (!m_Father)
        return;
    Kolvi::HierarchyStateChanged();
    ChildList& siblings = m_Father->m_Children;
    auto found = std::find_if(siblings.begin(), siblings.end(),
                              [this](const ResolvedPPtr<Transform>& child) { return child.Get() == this; });
    if (found != siblings.end())
        siblings.erase(found);
}

// Returns true when the parent is already the requested one, and false, with nothing changed, when
// the move is refused. The steps are order-sensitive: warn the subtree, capture world values,
// relink both sides, restore the placement, announce, then update the scene roots.
bool Transform::SetParent(Transform* newParent, uint32_t options)
{
    Transform* oldParent = m_Father.Get();
    if (newParent == oldParent)
        return true;
    if (IsBeingDestroyed() || (newParent && newParent->IsBeingDestroyed()))
        return false;
    if ((oldParent && oldParent->IsActivating()) || (newParent && newParent->IsActivating()))
    {
        KV_LOG_ERROR_OBJECT("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                            GetInstanceID());
        return false;
    }
    // IsChildOf counts the transform itself, so this refuses both itself and its descendants as
    // parent. Either would close a circle that upward walks could not leave.
    if (newParent && newParent->IsChildOf(*this))
        return false;

    const bool notify = (options & kDisableTransformMessage) == 0;
    if (notify)
    {
        MessageData none;
        BroadcastMessage(kOnBeforeTransformParentChanged, none);
    }

    const bool keepWorld = (options & kWorldPositionStays) != 0;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    UI::RectTransform* rectTransform = UI::AsRectTransform(this);
    UI::RectTransform::KeptPlacement keptRect;
    if (keepWorld)
    {
        // World values are computed through the parent chain, so they have to be read while the
        // old parent is still linked.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
        if (rectTransform)
            keptRect = rectTransform->KeepPlacement();
    }

    RemoveFromParentChildList();
    if (newParent)
        newParent->m_Children.push_back(this);
    m_Father = newParent;
    Kolvi::HierarchyStateChanged();

    if (notify)
    {
        uint32_t mask = kReparentedChanges;
        if (keepWorld)
        {
            // Placement is restored before the announcement, so listeners hear of the move once
            // and find the final values. With the world placement kept, the mask names the new
            // parent alone.
            SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
            SetWorldRotationAndScale(worldRotationAndScale);
            if (rectTransform)
                rectTransform->RestorePlacement(keptRect);
            mask = kParentChanged;
        }
        SendTransformChanged(mask);
        MessageData none;
        if (oldParent && oldParent->GetGameObjectPtr())
            oldParent->GetGameObjectPtr()->SendMessageAny(kOnTransformChildrenChanged, none);
        if (newParent && newParent->GetGameObjectPtr())
            newParent->GetGameObjectPtr()->SendMessageAny(kOnTransformChildrenChanged, none);
    }

    // A former root leaves its list, and a transform that lost its parent joins the active scene.
    // m_Father is read again because a handler of the messages above may already have given it
    // another parent.
    if (!oldParent)
        RemoveRootTransform(*this);
    else if (!newParent && !m_Father && !IsPersistent())
        if (SceneRootList* scene = GetActiveSceneRoots())
            AddRootTransform(*scene, *this);

    // With messages disabled nothing above has dropped the subtree's world caches, which still
    // hold values computed under the old parent.
    InvalidateSubtreeCaches();
    return true;
}

int32_t Transform::GetSiblingIndex() const
{
    if (!m_Father)
        return 0;
    const ChildList& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].Get() == this)
            return int32_t(i);
    // The parent does not list this transform; CheckConsistency takes the negative index as the
    // sign to add it.
    return -1;
}

void Transform::SetSiblingIndex(int32_t index, bool notify)
{
    if (!m_Father)
        return;
    ChildList& siblings = m_Father->m_Children;
    const int32_t count = int32_t(siblings.size());
    if (index >= 0 && index < count && siblings[size_t(index)].Get() == this)
        return;
    // Negative or too large indices mean the last place. With 4 siblings, -1 and 9 both give 3;
    // after the removal 3 entries remain, so inserting at 3 appends.
    const int32_t target = (index < 0 || index >= count - 1) ? count - 1 : index;
    RemoveFromParentChildList();
    siblings.insert(siblings.begin() + target, this);
    if (notify)
        SendTransformChanged(kSiblingOrderChanged);
}

void Transform::DetachFromParentForDestroy(bool notify)
{
    Transform* parent = m_Father.Get();
    if (!parent)
        return;
    const bool tell = notify && GetGameObjectPtr();
    if (tell)
    {
        MessageData none;
        BroadcastMessage(kOnBeforeTransformParentChanged, none);
    }
    RemoveFromParentChildList();
    if (tell)
    {
        SendTransformChanged(kParentChanged);
        MessageData none;
        if (GameObject* parentObject = parent->GetGameObjectPtr())
            parentObject->SendMessageAny(kOnTransformChildrenChanged, none);
    }
}

void Transform::DetachChildren()
{
    // A successful call removes the first child, so the list shrinks. A refused one must end the
    // loop, which would otherwise retry the same child forever.
    while (!m_Children.empty())
        if (!m_Children[0]->SetParent(nullptr, kWorldPositionStays))
            return;
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* transform = this; transform; transform = transform->m_Father.Get())
        if (transform == &ancestor)
            return true;
    return false;
}

int32_t Transform::GetDepth() const
{
    int32_t depth = 0;
    for (const Transform* parent = m_Father.Get(); parent; parent = parent->m_Father.Get())
        ++depth;
    return depth;
}

// Resolves one path segment and hands the rest to the transform it found. An empty path yields
// this transform, so "a/" finds the same child as "a".
Transform* Transform::Find(std::string_view path, bool onlyActive)
{
    struct DepthGuard
    {
        // Counts nested calls, including those that pass through FindTransformByPath. The
        // destructor lowers the count on each way out, so an early return cannot leave it raised.
        DepthGuard() { ++g_FindDepth; }
        ~DepthGuard() { --g_FindDepth; }
    } guard;
    if (g_FindDepth > kMaxFindDepth)
        return nullptr;
    if (path.empty())
        return this;
    const size_t slash = path.find('/');
    const bool atEnd = slash == std::string_view::npos;
    const std::string_view segment = path.substr(0, slash);
    const std::string_view rest = atEnd ? std::string_view() : path.substr(slash + 1);
    if (segment == "..")
    {
        Transform* parent = m_Father.Get();
        if (!parent || atEnd)
            return parent;
        return parent->Find(rest, onlyActive);
    }
    if (path.front() == '/')
        return FindTransformByPath(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform& child = *m_Children[i];
        GameObject* childObject = child.GetGameObjectPtr();
        if (onlyActive && !(childObject && childObject->IsActive()))
            continue;
        if (std::string_view(child.GetName()) != segment)
            continue;
        if (atEnd)
            return &child;
        // The active filter applies to the children at this level, not below them. Siblings may
        // share a name, so a miss goes on to the next: with two children "a", "a/b" is found under
        // the second if the first has no "b".
        if (Transform* found = child.Find(rest, false))
            return found;
    }
    return nullptr;
}

// A leading slash demands that the first segment name a transform without parent: "/A/B" needs a
// top-level A, while "A/B" accepts an A at any depth.
Transform* FindTransformByPath(std::string_view path)
{
    const bool rooted = !path.empty() && path.front() == '/';
    if (rooted)
        path.remove_prefix(1);
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (path.empty() || !lists)
        return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Tagged objects come before untagged ones and each list is walked from its back, which
    // decides between objects of the same name. A match whose remaining path fails does not stop
    // the search.
    for (ListNode<GameObject>* head : {&lists->tagged, &lists->untagged})
        for (ListNode<GameObject>* node = head->GetPrev(); node != head; node = node->GetPrev())
        {
            GameObject& gameObject = *node->GetOwner();
            Transform* transform = gameObject.QueryTransform();
            if (std::string_view(gameObject.GetName()) != first || !transform || (rooted && transform->GetParent()))
                continue;
            if (Transform* found = transform->Find(rest, true))
                return found;
        }
    return nullptr;
}

// For B below A below the given root the result is "A/B"; for the root itself it is empty. If the
// root is null or not an ancestor, the walk runs to the top and yields the full path.
std::string Transform::GetRelativePath(const Transform* root) const
{
    std::string path;
    for (const Transform* transform = this; transform && transform != root; transform = transform->m_Father.Get())
        path = path.empty() ? std::string(transform->GetName()) : std::string(transform->GetName()) + "/" + path;
    return path;
}

uint32_t Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->WillHandleMessage(kOnTransformChanged) ? kSupportsTransformChanged
                                                                          : kSupportsNoMessages;
}

void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    // This flag lets SendTransformChanged skip game objects without a handler, so it must follow
    // what GetSupportedMessages reports.
    SetChangedListener((mask & kSupportsTransformChanged) != 0);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad)
    {
        InvalidateSubtreeCaches();
        // Derived from the scale before the announcement, so listeners do not meet a kind that
        // disagrees with it.
        m_LocalScaleKind = ComputeLocalScaleKind(m_LocalScale);
        SendTransformChanged(kLocalValuesChanged | kChangedByLoadOrLayout);
    }
    if (!IsInSceneRoots() && !m_Father && !IsPersistent())
    {
        // The scene being integrated comes first, so a loaded root joins that one rather than
        // whichever is active. With neither available the transform stays untracked.
        SceneRootList* scene = GetIntegratingSceneRoots();
        if (!scene)
            scene = GetActiveSceneRoots();
        if (scene)
            AddRootTransform(*scene, *this);
    }
}

void Transform::CheckConsistency()
{
    // Must come before normalizing, where a single NaN component would spread to the other three.
    for (float* value : {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x, &m_LocalScale.y,
                         &m_LocalScale.z})
        if (!std::isfinite(*value))
            *value = 0.0f;
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    m_LocalScaleKind = ComputeLocalScaleKind(m_LocalScale);

    // Checked before the child links are repaired and the base class wakes the component. The list
    // entry is removed while m_Father is still set, because the removal finds the list through it.
    if (IsInParentCycle())
    {
        KV_LOG_ERROR_OBJECT("CheckConsistency: Transform is its own ancestor; detached from its parent", GetInstanceID());
        RemoveFromParentChildList();
        m_Father = nullptr;
    }
    if (m_Father && GetSiblingIndex() < 0)
        m_Father->m_Children.push_back(this);

    // The index advances only past an entry that is kept, as erasing moves the next one into its
    // place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Get();
        if (!child)
        {
            KV_LOG_ERROR_OBJECT("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father.Get() != this)
        {
            KV_LOG_ERROR_OBJECT("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Searches only behind the current entry, so the first link and its sibling position
        // survive: A, B, A becomes A, B.
        auto laterLinks = std::remove_if(m_Children.begin() + i + 1, m_Children.end(),
                                         [child](const ResolvedPPtr<Transform>& other) { return other.Get() == child; });
        if (laterLinks != m_Children.end())
        {
            m_Children.erase(laterLinks, m_Children.end());
            KV_LOG_ERROR_OBJECT("CheckConsistency: Transform child is linked multiple times to parent; removed "
                                "extraneous links from parent",
                                child->GetInstanceID());
        }
        ++i;
    }
    // Last: re-adding the component to its game object wakes it, and waking walks the children.
    Super::CheckConsistency();
}

// Only corrupt data links parents in a circle; every walk along such a chain would be endless.
// The chain is followed at two speeds: when it has a circle the fast walker meets the slow one
// in it, and the circle is then walked once to see whether this transform is on it.
bool Transform::IsInParentCycle() const
{
    const Transform* slow = this;
    const Transform* fast = this;
    while (fast && fast->m_Father)
    {
        slow = slow->m_Father.Get();
        fast = fast->m_Father->m_Father.Get();
        if (slow == fast)
            break;
    }
    // The fast walker reached a transform without parent, so the chain ends and has no circle.
    if (!fast || !fast->m_Father)
        return false;
    // A chain can lead into a circle without being part of it. With a below b, and b and c as each
    // other's parents, the answer is false for a and true for b and c, so a keeps its parent.
    const Transform* member = slow;
    do
    {
        if (member == this)
            return true;
        member = member->m_Father.Get();
    } while (member != slow);
    return false;
}

void Transform::Cleanup()
{
    // Nothing read from a destroyed transform holds.
    if (m_ChangesWatched)
        NoteWatchedChange();
    RemoveRootTransform(*this);
    Super::Cleanup();
}

void Transform::LinkIntoSceneRoots(SceneRootList& scene)
{
    // The list is circular, so inserting before its head appends at the end.
    m_SceneRootNode.InsertBefore(scene.GetHead());
    m_Scene = &scene;
}

void Transform::UnlinkFromSceneRoots()
{
    m_SceneRootNode.Unlink();
    m_Scene = nullptr;
}

// Virtual so that a derived transform can bring further values in step with the merged position.
void Transform::TakeMergedLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    AddPendingChanges(kPositionChanged);
}

// Puts one transform in the other's place in the tree, moving the parent link and the children. It
// sends no message: copied local values remain as pending changes for a later flush.
void Transform::MergeTransformInto(Transform& from, Transform& into, bool copyLocal)
{
    const Quaternionf rotation = from.m_LocalRotation;
    const Vector3f position = from.m_LocalPosition;
    const Vector3f scale = from.m_LocalScale;
    into.m_HasChangedListener = from.m_HasChangedListener;

    Kolvi::HierarchyStateChanged();
    if (Transform* parent = from.m_Father.Get())
    {
        from.m_Father = nullptr;
        ChildList& siblings = parent->m_Children;
        auto entry = std::find_if(siblings.begin(), siblings.end(),
                                  [&from](const ResolvedPPtr<Transform>& child) { return child.Get() == &from; });
        if (entry != siblings.end())
        {
            if (into.m_Father)
            {
                siblings.erase(entry);
            }
            else
            {
                // About to gain a parent, the transform must leave the scene roots. Overwriting
                // the entry instead of erasing and appending keeps the sibling position.
                RemoveRootTransform(into);
                *entry = &into;
                into.m_Father = parent;
            }
        }
    }

    for (size_t i = 0; i < from.m_Children.size(); ++i)
    {
        Transform& child = *from.m_Children[i];
        if (child.m_Father.Get() == &into)
            continue;
        child.m_Father = &into;
        into.m_Children.push_back(&child);
    }
    // Swapping with a temporary empties the list and releases its storage, which clearing would
    // keep, and it retains the memory label.
    ChildList(from.m_Children.get_memory_label()).swap(from.m_Children);

    if (copyLocal)
    {
        into.TakeMergedLocalPosition(position);
        into.m_LocalRotation = rotation;
        into.SetLocalScaleNoNotify(scale);
        into.AddPendingChanges(kRotationChanged | kScaleChanged);
    }
}

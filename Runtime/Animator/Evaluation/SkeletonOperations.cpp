/*
 * Builds, copies and frees skeletons and their poses, and converts poses between local and global
 * space for two element forms, xform and AffineX. The public pose conversions only pick an element
 * type and an operation; the templates in the unnamed namespace do the walking. GlobalPose fills a
 * whole pose in index order, ChainGlobal recomputes one path downwards, and ChainLocal climbs the
 * same path with the inverse operation. No state is kept between calls. The walks index by parent
 * id without checking it, so the node order and the pose sizes must be right before they run.
 */
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::skeleton
{
using namespace math;

namespace
{
// Returns raw storage, so the caller has to fill it. Null means either a zero count or a failed
// allocation, and only the count tells the two apart.
template <class T>
T* AllocateArray(uint32_t count, memory::Allocator& allocator)
{
    return count ? static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T))) : nullptr;
}

// Scales, then rotates, then moves the local translation by the parent. Scales multiply per
// component, so shear from a non-uniform parent scale under a rotated child is not represented.
// With parent t.x 1, scale 2 and no rotation, a local t.x of 3 gives 1 + 2 * 3 = 7.
xform Compose(const xform& parent, const xform& local)
{
    const vec4 parentQ = Load(parent.q);
    const vec4 parentS = Load(parent.s);
    xform global;
    global.t = Store(Load(parent.t) + QuatMulVecV(parentQ, parentS * Load(local.t)));
    // Renormalizing at each step keeps rounding errors from building up along a deep chain.
    global.q = Store(Normalize4V(QMulV(parentQ, Load(local.q))));
    global.s = Store(parentS * Load(local.s));
    return global;
}

// Undoes Compose in reverse order: subtract the translation, rotate back, divide by the scale.
// From the numbers above, (7 - 1) / 2 gives 3 again. The conjugate stands in for the inverse, so
// parent.q must be of unit length, and the components of parent.s must not be zero.
xform InverseCompose(const xform& parent, const xform& global)
{
    xform local;
    const float4 inverse = qconj(parent.q);
    local.t = quatMulVec(inverse, global.t - parent.t) / parent.s;
    local.q = normalize4(qmul(inverse, global.q));
    local.s = global.s / parent.s;
    return local;
}

// Applies the three columns only: v.w and the translation are ignored, so points need the
// translation added by the caller.
float4 Transform(const AffineX& m, const float4& v)
{
    return m.m_Column[0] * v.x + m.m_Column[1] * v.y + m.m_Column[2] * v.z;
}

AffineX Compose(const AffineX& parent, const AffineX& local)
{
    AffineX global;
    for (int c = 0; c < 3; ++c)
        global.m_Column[c] = Transform(parent, local.m_Column[c]);
    global.m_Translation = parent.m_Translation + Transform(parent, local.m_Translation);
    return global;
}

AffineX InverseCompose(const AffineX& parent, const AffineX& global)
{
    const float4& a = parent.m_Column[0];
    const float4& b = parent.m_Column[1];
    const float4& c = parent.m_Column[2];
    // Rows of the inverse are the cross products of the columns over the determinant.
    const float determinant = dot4(a, cross(b, c));
    // Starts as the identity through the member defaults and stays so when the determinant is too
    // small to divide by. The test is on volume, not on a single axis: a uniform scale of 0.005
    // has determinant 1.25e-7 and also takes the identity.
    AffineX inverse;
    if (std::fabs(determinant) >= 1e-6f)
    {
        const float4 r0 = cross(b, c) * (1.0f / determinant);
        const float4 r1 = cross(c, a) * (1.0f / determinant);
        const float4 r2 = cross(a, b) * (1.0f / determinant);
        // r0, r1 and r2 are rows while m_Column holds columns, so they are transposed on the way
        // in.
        inverse.m_Column[0] = {r0.x, r1.x, r2.x, 0};
        inverse.m_Column[1] = {r0.y, r1.y, r2.y, 0};
        inverse.m_Column[2] = {r0.z, r1.z, r2.z, 0};
    }
    AffineX local;
    for (int i = 0; i < 3; ++i)
        local.m_Column[i] = Transform(inverse, global.m_Column[i]);
    local.m_Translation = Transform(inverse, global.m_Translation - parent.m_Translation);
    // Transform does not carry w through, so the difference of the two w values is set separately.
    local.m_Translation.w = global.m_Translation.w - parent.m_Translation.w;
    return local;
}

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float4 Direction(const float4& v)
{
    return {v.x, v.y, v.z, 0};
}

// Rotation only: t and s stay.
struct RotationOnly
{
    static void Compose(const xform& parent, const xform& local, xform& global)
    {
        global.q = normalize4(qmul(parent.q, local.q));
    }
    static void InverseCompose(const xform& parent, const xform& global, xform& local)
    {
        local.q = normalize4(qmul(qconj(parent.q), global.q));
    }
    static void Copy(const xform& from, xform& to) { to.q = from.q; }
};
// The counterpart of RotationOnly that replaces the whole element. Its members hide the free
// functions of the same names, hence the skeleton:: qualification; overload resolution on X then
// picks the xform or the AffineX version.
template <class X>
struct WholeTransform
{
    static void Compose(const X& parent, const X& local, X& global) { global = skeleton::Compose(parent, local); }
    static void InverseCompose(const X& parent, const X& global, X& local)
    {
        local = skeleton::InverseCompose(parent, global);
    }
    static void Copy(const X& from, X& to) { to = from; }
};

// One forward pass is enough because a parent's global is finished before a child reads it. The
// loop runs to the skeleton's count, so both poses must hold at least that many elements. Each
// input is read before its output is written, so local and global may be the same pose.
template <class Pose>
void GlobalPose(const Skeleton& skeleton, const Pose& local, Pose& global)
{
    const Node* nodes = skeleton.m_Node.Get();
    const auto* in = local.m_X.Get();
    auto* out = global.m_X.Get();
    if (skeleton.m_Count == 0)
        return;
    // The root has parent -1, which would index before the array, so it is copied and the loop
    // starts at 1.
    out[0] = in[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        out[i] = Compose(out[nodes[i].m_ParentId], in[i]);
}

// Recurses towards the root first and composes on the way back, so a parent is current before its
// child uses it. For the path 0, 2, 5 with a = 5 and b = 2, node 2 is composed from the global of
// node 0 as it stands, then node 5 from node 2. The recursion is as deep as the path is long.
template <class Operation, class Pose>
void ChainGlobal(const Skeleton& skeleton, const Pose& local, Pose& global, int32_t a, int32_t b)
{
    const int32_t parent = skeleton.m_Node[a].m_ParentId;
    // Tested before the comparison with b, so the walk ends at the root whatever b is.
    if (parent == -1)
    {
        Operation::Copy(local.m_X[a], global.m_X[a]);
        return;
    }
    if (a != b)
        ChainGlobal<Operation>(skeleton, local, global, parent, b);
    Operation::Compose(global.m_X[parent], local.m_X[a], global.m_X[a]);
}

// Each step reads only globals, so no recursion is needed. Going upwards also means that a node is
// written before its parent is, which keeps the result right when both poses are the same object.
template <class Operation, class Pose>
void ChainLocal(const Skeleton& skeleton, const Pose& global, Pose& local, int32_t a, int32_t b)
{
    for (;;)
    {
        const int32_t parent = skeleton.m_Node[a].m_ParentId;
        if (parent == -1)
        {
            Operation::Copy(global.m_X[a], local.m_X[a]);
            return;
        }
        // Runs before the comparison with b, so the local of b is recomputed too, from the global
        // of its parent.
        Operation::InverseCompose(global.m_X[parent], global.m_X[a], local.m_X[a]);
        if (a == b)
            return;
        a = parent;
    }
}

template <class Pose, class Element>
Pose* CreatePose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    Pose* pose = allocator.Construct<Pose>();
    if (!pose)
        return nullptr;
    Element* elements = allocator.ConstructArray<Element>(skeleton.m_Count);
    // A failed element allocation still returns a pose, with count 0. Callers that need elements
    // have to look at m_Count as well as the pointer.
    pose->m_Count = elements ? skeleton.m_Count : 0;
    pose->m_X.Set(elements);
    return pose;
}

template <class Pose>
void DestroyPose(Pose* pose, memory::Allocator& allocator)
{
    if (!pose)
        return;
    // The element pointer is stored inside the pose, so the elements are released before the pose
    // itself.
    allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}
} // namespace

// Gives back either a complete skeleton or null. Nodes and axes come out with their member
// defaults; the caller then fills in parents and identifiers.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = allocator.Construct<Skeleton>();
    if (!skeleton)
        return nullptr;
    Node* nodes = allocator.ConstructArray<Node>(nodeCount);
    uint32_t* ids = AllocateArray<uint32_t>(nodeCount, allocator);
    Axes* axes = allocator.ConstructArray<Axes>(axesCount);
    // A null array is a failure only when its count is not zero; an empty skeleton legitimately
    // has null arrays.
    if ((nodeCount && (!nodes || !ids)) || (axesCount && !axes))
    {
        allocator.Deallocate(nodes);
        allocator.Deallocate(ids);
        allocator.Deallocate(axes);
        allocator.Deallocate(skeleton);
        return nullptr;
    }
    // AllocateArray leaves the identifiers unset, so they are cleared here. Until the caller
    // assigns them, all nodes share identifier 0.
    if (ids)
        std::memset(ids, 0, sizeof(uint32_t) * nodeCount);
    skeleton->m_Count = nodeCount;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Set(axes);
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (!skeleton)
        return;
    allocator.Deallocate(skeleton->m_Node.Get());
    allocator.Deallocate(skeleton->m_ID.Get());
    allocator.Deallocate(skeleton->m_AxesArray.Get());
    allocator.Deallocate(skeleton);
}

// Copies elements into the arrays the destination already owns and overwrites its counts. Nothing
// is reallocated, so larger source counts would write past those arrays.
void CopySkeleton(const Skeleton& source, Skeleton& destination)
{
    destination.m_Count = source.m_Count;
    std::copy_n(source.m_Node.Get(), source.m_Count, destination.m_Node.Get());
    std::copy_n(source.m_ID.Get(), source.m_Count, destination.m_ID.Get());
    destination.m_AxesCount = source.m_AxesCount;
    std::copy_n(source.m_AxesArray.Get(), source.m_AxesCount, destination.m_AxesArray.Get());
}

// A linear search, so BuildSkeletonIndexMap costs up to the product of the two node counts; its
// result is worth keeping rather than rebuilding for each pose.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    return -1;
}

void BuildSkeletonIndexMap(int32_t* map, const Skeleton& a, const Skeleton& b)
{
    for (uint32_t i = 0; i < a.m_Count; ++i)
        map[i] = FindSkeletonNode(b, a.m_ID[i]);
}

void BuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& a, const Skeleton& b)
{
    // Clears an entry per node of b first, since the loop touches only nodes that some node of a
    // maps to.
    std::fill_n(reverse, b.m_Count, -1);
    for (uint32_t i = 0; i < a.m_Count; ++i)
        if (map[i] != -1)
            reverse[map[i]] = int32_t(i);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePose<SkeletonPose, xform>(skeleton, allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    DestroyPose(pose, allocator);
}

SkeletonAffinePose* CreateSkeletonAffinePose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePose<SkeletonAffinePose, AffineX>(skeleton, allocator);
}

void DestroySkeletonAffinePose(SkeletonAffinePose* pose, memory::Allocator& allocator)
{
    DestroyPose(pose, allocator);
}

// Copies the common prefix; elements of a longer destination beyond it keep their values.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    std::copy_n(source.m_X.Get(), std::min(source.m_Count, destination.m_Count), destination.m_X.Get());
}

// Each column is the image of a unit axis times that axis's scale, which holds only for a unit
// quaternion. For q = (0, 0, 0.7071, 0.7071), a quarter turn about z, and s.x = 2, column 0
// becomes (0, 1, 0) * 2 = (0, 2, 0).
AffineX XformToAffine(const xform& x)
{
    const float4& q = x.q;
    AffineX m;
    m.m_Column[0] = float4{1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * q.x * q.y + 2 * q.w * q.z,
                           2 * q.x * q.z - 2 * q.w * q.y, 0} * x.s.x;
    m.m_Column[1] = float4{2 * q.x * q.y - 2 * q.w * q.z, 1 - 2 * q.x * q.x - 2 * q.z * q.z,
                           2 * q.y * q.z + 2 * q.w * q.x, 0} * x.s.y;
    m.m_Column[2] = float4{2 * q.x * q.z + 2 * q.w * q.y, 2 * q.y * q.z - 2 * q.w * q.x,
                           1 - 2 * q.x * q.x - 2 * q.y * q.y, 0} * x.s.z;
    m.m_Translation = x.t;
    return m;
}

void SkeletonPoseToAffinePose(const SkeletonPose& source, SkeletonAffinePose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = XformToAffine(source.m_X[i]);
}

// Element i goes to slot index[i]. Entries must be valid destination nodes: -1, as the index maps
// use for no match, is not skipped here. When two entries are equal, the later element stays.
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[index[i]] = source.m_X[i];
}

void ScatterSkeletonPoseToAffine(const SkeletonPose& source, SkeletonAffinePose& destination, uint32_t count,
                                 const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[index[i]] = XformToAffine(source.m_X[i]);
}

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    GlobalPose(skeleton, local, global);
}

void ComputeGlobalAffinePose(const Skeleton& skeleton, const SkeletonAffinePose& local, SkeletonAffinePose& global)
{
    GlobalPose(skeleton, local, global);
}

void ComputeChainGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                            int32_t b)
{
    ChainGlobal<WholeTransform<xform>>(skeleton, local, global, a, b);
}

void ComputeChainGlobalAffinePose(const Skeleton& skeleton, const SkeletonAffinePose& local,
                                  SkeletonAffinePose& global, int32_t a, int32_t b)
{
    ChainGlobal<WholeTransform<AffineX>>(skeleton, local, global, a, b);
}

void ComputeChainLocalPose(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                           int32_t b)
{
    ChainLocal<WholeTransform<xform>>(skeleton, global, local, a, b);
}

void ComputeChainLocalAffinePose(const Skeleton& skeleton, const SkeletonAffinePose& global,
                                 SkeletonAffinePose& local, int32_t a, int32_t b)
{
    ChainLocal<WholeTransform<AffineX>>(skeleton, global, local, a, b);
}

// Only q changes along the chain, so global translations and scales there keep their earlier
// values even if the new rotations would move them.
void ComputeChainGlobalRotations(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                                 int32_t b)
{
    ChainGlobal<RotationOnly>(skeleton, local, global, a, b);
}

void ComputeChainLocalRotations(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                                int32_t b)
{
    ChainLocal<RotationOnly>(skeleton, global, local, a, b);
}

xform AffineToXform(const AffineX& m)
{
    const float4 c0 = Direction(m.m_Column[0]), c1 = Direction(m.m_Column[1]), c2 = Direction(m.m_Column[2]);
    xform x;
    x.t = Direction(m.m_Translation);
    const float lengthX = Length3(c0);
    // Removes from the second column its part along the first. For c0 = (2, 0, 0) and c1 = (1, 3,
    // 0) the factor is 2 / 4, leaving y = (0, 3, 0). The length test only avoids dividing by zero;
    // the branch below handles that case.
    float4 y = c1 - c0 * ((c0.x * c1.x + c0.y * c1.y + c0.z * c1.z) / (lengthX > 0 ? lengthX * lengthX : 1.0f));
    const float lengthY = Length3(y);
    if (lengthX <= 1e-6f || lengthY <= 1e-6f)
    {
        x.q = kIdentityQuaternion;
        // Without a usable frame the scales are plain column lengths, so a mirrored axis loses its
        // sign here.
        x.s = {lengthX, Length3(c1), Length3(c2), 1};
        return x;
    }
    const float4 ax = c0 * (1.0f / lengthX);
    const float4 ay = y * (1.0f / lengthY);
    // The third axis comes from the cross product, not from c2, so the frame is right-handed even
    // for a mirrored matrix, as a quaternion requires.
    const float4 az = cross(ax, ay);
    // The quaternion of the orthonormal frame (columns ax, ay, az), by its largest diagonal term.
    const float trace = ax.x + ay.y + az.z;
    // In each branch r is four times the component being solved for, and the branch choice keeps
    // it at about 2 or more, so the divisions stay accurate. A half turn about x has diagonal 1,
    // -1, -1: the trace is -1, r = 4 and q = (1, 0, 0, 0).
    float4 q;
    if (trace > 0)
    {
        const float r = std::sqrt(1 + trace) * 2;
        q = {(ay.z - az.y) / r, (az.x - ax.z) / r, (ax.y - ay.x) / r, r / 4};
    }
    else if (ax.x > ay.y && ax.x > az.z)
    {
        const float r = std::sqrt(1 + ax.x - ay.y - az.z) * 2;
        q = {r / 4, (ay.x + ax.y) / r, (az.x + ax.z) / r, (ay.z - az.y) / r};
    }
    else if (ay.y > az.z)
    {
        const float r = std::sqrt(1 + ay.y - ax.x - az.z) * 2;
        q = {(ay.x + ax.y) / r, r / 4, (az.y + ay.z) / r, (az.x - ax.z) / r};
    }
    else
    {
        const float r = std::sqrt(1 + az.z - ax.x - ay.y) * 2;
        q = {(az.x + ax.z) / r, (az.y + ay.z) / r, r / 4, (ax.y - ay.x) / r};
    }
    x.q = normalizeSafe(q);
    // Projects the columns on the frame instead of taking lengths, so mirroring shows up as a
    // negative z scale: columns (1, 0, 0), (0, 1, 0), (0, 0, -2) give scales 1, 1, -2.
    x.s = {ax.x * c0.x + ax.y * c0.y + ax.z * c0.z, ay.x * c1.x + ay.y * c1.y + ay.z * c1.z,
           az.x * c2.x + az.y * c2.y + az.z * c2.z, 1};
    return x;
}

AffineX ComputeLocalAffine(const AffineX& parent, const AffineX& global)
{
    return InverseCompose(parent, global);
}
} // namespace pelvaro::skeleton

/*
 * Keeps a terrain's patches as a quadtree, chooses which of them to draw for a view and hands the
 * drawn ones to a camera or the scene as render nodes. SelectLOD walks the tree into
 * m_WalkChoices, reusing earlier verdicts while the camera has moved too little to change them,
 * and copies the differences to m_Choices and the nodes. EnforceNeighborLevels then splits patches
 * in m_Choices alone, here and in linked renderers. Render compares each node's state with its
 * previousState to refresh or release buffers. Linked renderers must all have selected and
 * enforced before one renders, because edge masks read the neighbours' states.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Services/TriangleStrips.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPatchIndexPatterns.h"

TerrainLODView TerrainLODView::FromCamera(const Camera& camera)
{
    TerrainLODView view;
    view.position = camera.GetPosition();
    view.nearClip = camera.GetNear();
    view.fieldOfView = camera.GetFov();
    view.viewportHeight = camera.GetScreenViewportRect().height;
    return view;
}

// The terrain data is kept as an instance ID and not as a pointer; GetHeightmap resolves it again
// at each use.
TerrainRenderer::TerrainRenderer(int32_t, int32_t terrainDataInstanceID, const Vector3f& terrainPosition)
    : m_TerrainPosition(terrainPosition), m_TerrainData(terrainDataInstanceID)
{
    if (const Heightmap* heightmap = GetHeightmap())
    {
        m_Scale = heightmap->GetScale();
        m_Levels = heightmap->GetLevels();
    }
    // The levels must be known by now, since they size every per-patch array.
    BuildPatches();
}

TerrainRenderer::~TerrainRenderer()
{
    for (QuadTreeNode& patch : m_Patches)
        ReleasePatchBuffers(patch);
    // The loop above only moves vertex buffers into the pool; this is what deletes them.
    ReleaseGraphics();
}

// Null when the ID no longer resolves to terrain data, which the callers check for. The pointer is
// fetched anew each time and not stored.
const Heightmap* TerrainRenderer::GetHeightmap() const
{
    const TerrainData* data = PPtr<TerrainData>(m_TerrainData).Dereference();
    return data ? &data->GetHeightmap() : nullptr;
}

// Lays the tree out in one array, level 0 (the finest) first and the root last, and brings all the
// per-patch arrays to the same size. Earlier nodes are dropped along with their buffer pointers,
// so buffers have to be released beforehand.
void TerrainRenderer::BuildPatches()
{
    m_LevelOffsets.clear();
    size_t offset = 0;
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        m_LevelOffsets.push_back(offset);
        // Each level has a quarter of the patches of the one below it. With m_Levels = 2 the
        // counts are 16, 4 and 1, and the offsets 0, 16 and 20.
        offset += size_t(1) << (2 * (m_Levels - level));
    }
    m_Patches.clear();
    // The root has the highest index, so one more than it is the number of patches: 21 for two
    // levels above the finest.
    m_Patches.resize(PatchIndex(0, 0, m_Levels) + 1, QuadTreeNode{});
    const Heightmap* heightmap = GetHeightmap();
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        const int32_t count = PatchesPerSide(level);
        for (int32_t z = 0; z < count; ++z)
            for (int32_t x = 0; x < count; ++x)
            {
                QuadTreeNode& patch = m_Patches[PatchIndex(x, z, level)];
                patch.x = x;
                patch.z = z;
                patch.level = level;
                if (!heightmap)
                    continue;
                patch.precomputedError = heightmap->GetPrecomputedError(x, z, level);
                patch.worldBounds = heightmap->GetPatchBounds(x, z, level);
                // The heightmap's boxes are relative to the terrain; distances to the camera need
                // them in world space.
                patch.worldBounds.m_Center += m_TerrainPosition;
            }
    }
    CopyLODRecords();
    m_Choices.clear();
    // Cleared before the resize so that every entry takes the new value; a resize alone would keep
    // the old entries.
    m_Choices.resize(m_Patches.size(), uint8_t(kPatchNotDrawn));
    m_WalkChoices.clear();
    m_WalkChoices.resize(m_Patches.size(), uint8_t(kPatchNotDrawn));
    m_WalkExpiry.clear();
    m_WalkExpiry.resize(m_Patches.size(), 0.0);
    m_ChangedChoices.clear();
    // Room for one entry per patch up front: the writers stop adding at that size, so a walk never
    // grows the list.
    m_ChangedChoices.reserve(m_Patches.size());
    m_RuleChoices.clear();
    m_RuleChoices.reserve(m_Patches.size());
    m_CompareEveryChoice = false;
}

// The walk reads errors and boxes from these compact records and not from the nodes, so a change
// to either in m_Patches has no effect on the selection until this has run.
void TerrainRenderer::CopyLODRecords()
{
    m_LODRecords.resize_uninitialized(m_Patches.size());
    for (size_t i = 0; i < m_Patches.size(); ++i)
        m_LODRecords[i] = {m_Patches[i].worldBounds, m_Patches[i].precomputedError};
    // Other errors or boxes: no expiry holds.
    m_WalkValid = false;
}

void TerrainRenderer::SelectLOD(const Camera& camera, int32_t maximumLOD, float pixelError, float splatDistance)
{
    SelectLOD(TerrainLODView::FromCamera(camera), maximumLOD, pixelError, splatDistance);
}

// A patch is drawn when its error, seen from its distance, is small enough; otherwise its four
// children are judged. The walk goes to m_WalkChoices first, so that splits made by the neighbour
// rule never pass for the walk's own verdicts.
void TerrainRenderer::SelectLOD(const TerrainLODView& view, int32_t maximumLOD, float pixelError, float splatDistance)
{
    // Patches at or below this level are never split. A negative maximum means 0, the finest
    // level, and one above the root stops at the root.
    m_MaximumLevel = maximumLOD < 0 ? 0 : std::min(m_Levels, maximumLOD);
    // Half the field of view, from degrees to radians: 60 becomes 0.5236.
    const float halfAngle = view.fieldOfView * 0.5f / 360.0f * 2.0f * kPI;
    // The distance at which an error of 1 reaches the pixel limit; the near plane cancels out.
    // With a 90 degree view, a height of 1000 and a pixel error of 5 it is 1 / (10 / 1000) = 100,
    // so a patch with an error of 0.5 splits within 50 units.
    m_LODFactor = (view.nearClip / std::fabs(view.nearClip * std::tan(halfAngle))) /
                  (2.0f * pixelError / view.viewportHeight);
    m_CameraPosition = view.position;
    m_SplatDistanceSquared = splatDistance * splatDistance;
    m_JudgedPatches = 0;
    if (m_Patches.empty())
        return;
    // A NaN input never equals itself, so it always walks the whole tree.
    bool force = !m_CarryLevelsForward || !m_WalkValid || m_LODFactor != m_WalkLODFactor ||
                 m_MaximumLevel != m_WalkMaximumLevel || m_SplatDistanceSquared != m_WalkSplatDistanceSquared;
    // Expiries measure distances to thresholds, so they hold only while the factor, the maximum
    // level and the splat distance are those of the last walk.
    if (!force)
    {
        // The path length bounds how far any patch's distance moved; rounded up.
        const double dx = double(view.position.x) - double(m_WalkCamera.x);
        const double dy = double(view.position.y) - double(m_WalkCamera.y);
        const double dz = double(view.position.z) - double(m_WalkCamera.z);
        // Steps add up and never cancel: 3 units out and 3 back count as 6. That may judge a patch
        // sooner than needed, but never too late.
        m_Travel += std::sqrt(dx * dx + dy * dy + dz * dz) * (1.0 + 1e-9);
        // Written as a negation so that a NaN travel also forces a full walk. Near 1e15 doubles
        // are 0.125 apart, too coarse to add small steps to.
        force = !(m_Travel < 1e15);
    }
    // A forced walk judges every patch it reaches afresh, so their expiries can count from zero
    // again.
    if (force)
        m_Travel = 0.0;
    m_WalkCamera = view.position;
    m_WalkLODFactor = m_LODFactor;
    m_WalkMaximumLevel = m_MaximumLevel;
    m_WalkSplatDistanceSquared = m_SplatDistanceSquared;
    // What float rounding of coordinates this far out may move a distance by, with room to spare.
    const AABB& whole = m_LODRecords.back().bounds;
    // The root's record is the last one, and its box stands for how far out the whole terrain
    // lies.
    const float reach = std::max({std::fabs(view.position.x), std::fabs(view.position.y), std::fabs(view.position.z)}) +
                        std::max({std::fabs(whole.m_Center.x), std::fabs(whole.m_Center.y), std::fabs(whole.m_Center.z)}) +
                        std::max({whole.m_Extent.x, whole.m_Extent.y, whole.m_Extent.z});
    // A reach of 2000 gives 0.02 + 0.001 = 0.021 units, which SelectPatchLOD takes off each
    // margin.
    m_WalkSlack = 1e-5f * reach + 1e-3f;
    SelectPatchLOD(0, 0, m_Levels, force);
    // With carrying off the expiries just stored are not trusted, and the next walk is forced.
    m_WalkValid = m_CarryLevelsForward;
    // The choice and the nodes take the walk's choice where the walk changed it or the rule wrote.
    if (m_CompareEveryChoice)
    {
        for (size_t index = 0; index < m_Choices.size(); ++index)
            TakeWalkChoice(index);
    }
    else
    {
        // Only listed patches can differ between the two arrays, so the cost follows the number of
        // changes and not the size of the tree.
        for (uint32_t index : m_ChangedChoices)
            TakeWalkChoice(index);
        // Patches the neighbour rule altered since the last walk go back to the walk's choice,
        // even where the walk skipped them. One in both lists is already equal the second time.
        for (uint32_t index : m_RuleChoices)
            TakeWalkChoice(index);
    }
    m_ChangedChoices.clear();
    m_RuleChoices.clear();
    m_CompareEveryChoice = false;
}

void TerrainRenderer::TakeWalkChoice(size_t index)
{
    if (m_Choices[index] == m_WalkChoices[index])
        return;
    m_Choices[index] = m_WalkChoices[index];
    WriteChoiceToNode(index);
}

// Changes the walk's own choice only. m_Choices and the node follow when SelectLOD takes the
// listed patches over, after the whole walk.
void TerrainRenderer::WriteWalk(size_t index, uint8_t choice)
{
    if (m_WalkChoices[index] == choice)
        return;
    m_WalkChoices[index] = choice;
    // A walk writes each patch at most once, so the list never fills.
    if (m_ChangedChoices.size() < m_Patches.size())
        m_ChangedChoices.push_back(uint32_t(index));
    else
        m_CompareEveryChoice = true;
}

// The neighbour rule's counterpart of WriteWalk: it changes m_Choices and the node at once and
// leaves m_WalkChoices alone, which is how the next selection can undo it.
void TerrainRenderer::WriteChoice(size_t index, uint8_t choice)
{
    if (m_Choices[index] == choice)
        return;
    m_Choices[index] = choice;
    // One patch may be listed twice, first drawn and then split, so this list can fill up; the
    // next selection then compares every patch.
    if (m_RuleChoices.size() < m_Patches.size())
        m_RuleChoices.push_back(uint32_t(index));
    else
        m_CompareEveryChoice = true;
    WriteChoiceToNode(index);
}

// The choice byte holds the state and the splat bit together, while the node keeps them apart. The
// node's other flags, such as the dirty ones, must survive.
void TerrainRenderer::WriteChoiceToNode(size_t index)
{
    QuadTreeNode& patch = m_Patches[index];
    const uint8_t choice = m_Choices[index];
    patch.state = choice & kChoiceStateMask;
    if (choice & kChoiceWithinSplatDistance)
        patch.flags |= kPatchWithinSplatDistance;
    else
        patch.flags &= uint8_t(~kPatchWithinSplatDistance);
}

float TerrainRenderer::SquaredDistance(const QuadTreeNode& patch) const
{
    return CalculateSqrDistance(m_CameraPosition, patch.worldBounds);
}

void TerrainRenderer::DrawAtLevel(QuadTreeNode& patch)
{
    // Has to come before the write: ClearBelow descends only from a patch still marked as split,
    // and would stop at once at one already drawn.
    ClearBelow(patch.x, patch.z, patch.level);
    // The distance is taken from this renderer's last SelectLOD, so a neighbour that is split from
    // next door must have selected for the same view.
    WriteChoice(PatchIndex(patch.x, patch.z, patch.level),
                uint8_t(kPatchDrawn | (SquaredDistance(patch) < m_SplatDistanceSquared ? kChoiceWithinSplatDistance : 0)));
}

// Judges one patch and, if it splits, its children, and answers the travel up to which nothing in
// its subtree can change. With a limit of 50 and a distance of 80 the patch is drawn, and the
// verdict holds for about 30 more units of travel, less the slack; a nearer splat threshold
// shortens that.
double TerrainRenderer::SelectPatchLOD(int32_t x, int32_t z, int32_t level, bool force)
{
    const size_t index = PatchIndex(x, z, level);
    // Nothing below changes until the camera has travelled past the subtree's expiry.
    if (!force && m_Travel < m_WalkExpiry[index])
        return m_WalkExpiry[index];
    ++m_JudgedPatches;
    const LODRecord& record = m_LODRecords[index];
    // The distance inside which the patch is too coarse to draw.
    const float limit = m_LODFactor * record.error;
    const float squaredDistance = CalculateSqrDistance(m_CameraPosition, record.bounds);
    // Squares are compared, so no root is needed for the verdict. The maximum level is at least 0,
    // so level 0 is always drawn and the recursion never goes below it.
    const bool drawn = squaredDistance > limit * limit || level <= m_MaximumLevel;
    // A box's distance moves no more than the camera: a choice holds until the camera has
    // travelled the gap between the distance and the nearest threshold it is compared with.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float distance = std::sqrt(squaredDistance);
    const float threshold = std::fabs(limit);
    // At or below the maximum level the error threshold decides nothing, and an infinite threshold
    // is never passed; neither can expire.
    float margin = level <= m_MaximumLevel || threshold == kInfinity
                       ? kInfinity
                       : std::fabs(distance - threshold) - (m_WalkSlack + 1e-5f * threshold);
    bool withinSplatDistance = false;
    if (drawn)
    {
        withinSplatDistance = squaredDistance < m_SplatDistanceSquared;
        // With a splat distance of 0 no squared distance is smaller, so there is no threshold to
        // cross.
        if (m_SplatDistanceSquared > 0.0f)
        {
            const float splatDistance = std::sqrt(m_SplatDistanceSquared);
            // Only drawn patches carry the splat bit, so only they must be judged again when the
            // camera nears that distance.
            margin = std::min(margin, std::fabs(distance - splatDistance) - (m_WalkSlack + 1e-5f * splatDistance));
        }
    }
    // NaN or too close: judged again next time.
    double expiry = m_Travel + (margin > 0.0f ? double(margin) : 0.0);
    if (drawn)
    {
        // Clears before writing, because the old split state is what leads it down to the
        // children.
        ClearWalkBelow(x, z, level);
        WriteWalk(index, uint8_t(kPatchDrawn | (withinSplatDistance ? kChoiceWithinSplatDistance : 0)));
    }
    else
    {
        // Below a patch split last time the children's expiries hold; below any other they were
        // never judged.
        const bool wasSplit = (m_WalkChoices[index] & kChoiceStateMask) == kPatchSplit;
        // The old state had to be read first: this write would make every patch look as if it had
        // been split before.
        WriteWalk(index, uint8_t(kPatchSplit));
        // Bit 0 of the child number is its x half and bit 1 its z half: child 3 of (2, 1) is (5,
        // 3).
        for (int32_t child = 0; child < 4; ++child)
            expiry = std::min(expiry,
                              SelectPatchLOD(x * 2 + (child & 1), z * 2 + (child >> 1), level - 1, force || !wasSplit));
    }
    // The smallest expiry of the subtree: with 12 here and 30, 7, 9 and 40 below, 7 is stored.
    // Skipping this patch therefore never skips a child that is due.
    m_WalkExpiry[index] = expiry;
    return expiry;
}

void TerrainRenderer::ClearWalkBelow(int32_t x, int32_t z, int32_t level)
{
    if ((m_WalkChoices[PatchIndex(x, z, level)] & kChoiceStateMask) != kPatchSplit)
        return;
    for (int32_t child = 0; child < 4; ++child)
    {
        const int32_t childX = x * 2 + (child & 1);
        const int32_t childZ = z * 2 + (child >> 1);
        // The child's own subtree goes first, while the child still says whether it was split.
        ClearWalkBelow(childX, childZ, level - 1);
        WriteWalk(PatchIndex(childX, childZ, level - 1), uint8_t(kPatchNotDrawn));
    }
}

// The same clearing as ClearWalkBelow, on the choices that the neighbour rule works with.
void TerrainRenderer::ClearBelow(int32_t x, int32_t z, int32_t level)
{
    // Below a patch that is not split everything is already not drawn: only split patches lead
    // to anything to clear.
    if (ChoiceState(PatchIndex(x, z, level)) != kPatchSplit)
        return;
    for (int32_t child = 0; child < 4; ++child)
    {
        const int32_t childX = x * 2 + (child & 1);
        const int32_t childZ = z * 2 + (child >> 1);
        ClearBelow(childX, childZ, level - 1);
        WriteChoice(PatchIndex(childX, childZ, level - 1), uint8_t(kPatchNotDrawn));
    }
}

// Sets this renderer's links only; the other side needs its own call. Null means no terrain there.
// The pointers are followed without further checks, so a link must be replaced before the renderer
// it names is destroyed.
void TerrainRenderer::SetNeighbors(TerrainRenderer* negativeX, TerrainRenderer* positiveZ, TerrainRenderer* positiveX,
                                   TerrainRenderer* negativeZ)
{
    m_Neighbors[kPositiveZ] = positiveZ;
    m_Neighbors[kPositiveX] = positiveX;
    m_Neighbors[kNegativeZ] = negativeZ;
    m_Neighbors[kNegativeX] = negativeX;
}

QuadTreeNode* TerrainRenderer::FindPatch(int32_t x, int32_t z, int32_t level)
{
    TerrainRenderer* owner;
    return FindPatchWithOwner(x, z, level, owner);
}

// Takes patch coordinates that may lie one step outside this terrain and follows the links to the
// terrain that has them. Each pass crosses one border: (-1, -1) goes to the negative x neighbour,
// then to that one's negative z neighbour, and is found on the third pass. On failure both the
// result and the owner are null.
QuadTreeNode* TerrainRenderer::FindPatchAcrossBorders(int32_t x, int32_t z, int32_t level, TerrainRenderer*& owner)
{
    owner = nullptr;
    TerrainRenderer* renderer = this;
    // A corner crosses two borders; a longer walk means a coordinate far outside.
    for (int32_t step = 0; step < 3 && renderer; ++step)
    {
        // Checked again for each renderer, since a neighbour may have fewer levels than this one.
        if (level < 0 || level > renderer->m_Levels)
            return nullptr;
        const int32_t count = renderer->PatchesPerSide(level);
        if (x == -1)
        {
            renderer = renderer->m_Neighbors[kNegativeX];
            // Enters at the last column by the neighbour's own count, which may differ from this
            // terrain's. Without a neighbour the loop ends.
            x = renderer ? renderer->PatchesPerSide(level) - 1 : x;
        }
        else if (x == count)
        {
            renderer = renderer->m_Neighbors[kPositiveX];
            x = 0;
        }
        else if (z == count)
        {
            renderer = renderer->m_Neighbors[kPositiveZ];
            z = 0;
        }
        else if (z == -1)
        {
            renderer = renderer->m_Neighbors[kNegativeZ];
            z = renderer ? renderer->PatchesPerSide(level) - 1 : z;
        }
        else if (x >= 0 && x < count && z >= 0 && z < count)
        {
            owner = renderer;
            return &renderer->m_Patches[renderer->PatchIndex(x, z, level)];
        }
        else
        {
            return nullptr;
        }
    }
    return nullptr;
}

QuadTreeNode* TerrainRenderer::GetNeighborPatch(const QuadTreeNode& patch, int32_t direction)
{
    TerrainRenderer* owner;
    return GetNeighborPatchWithOwner(patch, direction, owner);
}

QuadTreeNode* TerrainRenderer::GetNeighborPatchWithOwner(const QuadTreeNode& patch, int32_t direction,
                                                         TerrainRenderer*& owner)
{
    // The order is that of the directions and of the edge mask's bits: -x, +x, +z, -z.
    static constexpr int32_t kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    return FindPatchWithOwner(patch.x + kOffsets[direction][0], patch.z + kOffsets[direction][1], patch.level, owner);
}

void TerrainRenderer::EnforceNeighborLevels()
{
    if (!m_Patches.empty())
        EnforceNeighborLevels(0, 0, m_Levels);
}

void TerrainRenderer::EnforceNeighborLevels(int32_t x, int32_t z, int32_t level)
{
    // Drawn patches are judged from their split parents, so only split patches are visited.
    if (ChoiceState(PatchIndex(x, z, level)) != kPatchSplit)
        return;
    // Handles this patch's drawn children; its split children are visited below and handle theirs.
    EnforceAroundSplit(x, z, level);
    for (int32_t child = 0; child < 4; ++child)
    {
        const int32_t childX = x * 2 + (child & 1);
        const int32_t childZ = z * 2 + (child >> 1);
        if (level > 0 && ChoiceState(PatchIndex(childX, childZ, level - 1)) == kPatchSplit)
            EnforceNeighborLevels(childX, childZ, level - 1);
    }
}

void TerrainRenderer::EnforceAroundSplit(int32_t x, int32_t z, int32_t level)
{
    // A drawn child's neighbour across the split patch's side lies under the patch next to it
    // there: when that one is not drawn either, what covers it is two or more levels coarser than
    // the child, and it is drawn by splitting its parent. Below the root two sides face siblings
    // under the same split parent, which are drawn or split and so never coarser: only the sides
    // facing out of the parent are looked up.
    static constexpr int32_t kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    // The two children that touch each side: 0 and 2 have the low x half, so they face -x.
    static constexpr int32_t kSideChildren[4][2] = {{0, 2}, {1, 3}, {2, 3}, {0, 1}};
    const bool belowRoot = level < m_Levels;
    // An odd x has its sibling at x - 1, direction 0, and an even one at x + 1, direction 1; z
    // works the same way with 3 and 2. For (5, 2) directions 0 and 2 are skipped.
    const int32_t inwardX = (x & 1) ? 0 : 1;
    const int32_t inwardZ = (z & 1) ? 3 : 2;
    for (int32_t direction = 0; direction < 4; ++direction)
    {
        if (belowRoot && (direction == inwardX || direction == inwardZ))
            continue;
        TerrainRenderer* owner;
        QuadTreeNode* neighbor =
            FindPatchWithOwner(x + kOffsets[direction][0], z + kOffsets[direction][1], level, owner);
        // The neighbour may belong to another renderer, so its index and state are taken from the
        // owner's arrays. One that is drawn or split is at most one level away from the children.
        if (!neighbor || owner->ChoiceState(size_t(neighbor - owner->m_Patches.data())) != kPatchNotDrawn)
            continue;
        // When both children on this side are split, nothing drawn touches it at this level, and
        // their own visits deal with it.
        bool drawnChild = false;
        for (int32_t child : kSideChildren[direction])
            drawnChild = drawnChild || ChoiceState(PatchIndex(x * 2 + (child & 1), z * 2 + (child >> 1), level - 1)) ==
                                           kPatchDrawn;
        if (drawnChild)
            owner->ForceSplit(*neighbor);
    }
}

// Makes the given patch drawn by splitting what covers it, one level at a time. If a level 3 patch
// covers a level 1 patch, the call for level 1 first calls itself for the level 2 parent; that
// splits level 3 and draws level 2, which is then split in turn. Each step only makes patches
// finer, so the recursion ends.
void TerrainRenderer::ForceSplit(QuadTreeNode& patch)
{
    // The drawn ancestor's children go one level finer.
    QuadTreeNode* parent = patch.level < m_Levels ? FindPatch(patch.x / 2, patch.z / 2, patch.level + 1) : nullptr;
    // A root has nothing above it to split.
    if (!parent)
        return;
    const size_t parentIndex = size_t(parent - m_Patches.data());
    if (ChoiceState(parentIndex) == kPatchNotDrawn)
        ForceSplit(*parent);
    // Looked at again after the recursion. A parent that is already split needs nothing, and one
    // still not drawn has no drawn ancestor.
    if (ChoiceState(parentIndex) != kPatchDrawn)
        return;
    for (int32_t child = 0; child < 4; ++child)
        DrawAtLevel(*GetChildPatch(*parent, child));
    WriteChoice(parentIndex, uint8_t(kPatchSplit));
    // The new children against what lies around their parent.
    EnforceAroundSplit(parent->x, parent->z, parent->level);
}

// A neighbour of the same level that is drawn or split is at least as fine, and a missing one
// needs no stitching; both set the bit. With a coarser neighbour only at +x the mask is 13. The
// stitched patterns bridge a single level of difference, which is what EnforceNeighborLevels
// provides.
int32_t TerrainRenderer::GetEdgeMask(const QuadTreeNode& patch)
{
    int32_t mask = 0;
    for (int32_t direction = 0; direction < 4; ++direction)
    {
        const QuadTreeNode* neighbor = GetNeighborPatch(patch, direction);
        if (!neighbor || neighbor->state != kPatchNotDrawn)
            mask |= 1 << direction;
    }
    return mask;
}

// Returns the drawn patches' vertex buffers to the pool and forgets every choice, while the tree
// and the index buffers stay.
void TerrainRenderer::ReleaseAllPatches()
{
    for (QuadTreeNode& patch : m_Patches)
    {
        if (patch.state == kPatchDrawn)
            ReleasePatchBuffers(patch);
        patch.state = kPatchNotDrawn;
        patch.previousState = kPatchNotDrawn;
        patch.flags &= uint8_t(~kPatchWithinSplatDistance);
    }
    // Not drawn carries no splat bit; the next choice starts afresh.
    std::fill(m_Choices.begin(), m_Choices.end(), uint8_t(kPatchNotDrawn));
    std::fill(m_WalkChoices.begin(), m_WalkChoices.end(), uint8_t(kPatchNotDrawn));
    m_ChangedChoices.clear();
    m_RuleChoices.clear();
    m_CompareEveryChoice = false;
    // The expiries belong to choices that are now gone, so the next selection must walk
    // everything.
    m_WalkValid = false;
}

void TerrainRenderer::ReloadHeightmap()
{
    // Comes before BuildPatches, which discards the nodes that hold the buffers.
    ReleaseAllPatches();
    if (const Heightmap* heightmap = GetHeightmap())
    {
        m_Scale = heightmap->GetScale();
        m_Levels = heightmap->GetLevels();
    }
    BuildPatches();
}

void TerrainRenderer::ReloadPrecomputedErrors()
{
    const Heightmap* heightmap = GetHeightmap();
    if (!heightmap)
        return;
    for (QuadTreeNode& patch : m_Patches)
    {
        patch.precomputedError = heightmap->GetPrecomputedError(patch.x, patch.z, patch.level);
        // The vertices are marked for refilling along with the new error; the boxes are left as
        // they were.
        patch.flags |= kPatchVerticesDirty;
    }
    CopyLODRecords();
}

void TerrainRenderer::ReleasePatchBuffers(QuadTreeNode& patch)
{
    if (patch.vertexBuffer)
        ReturnVertexBuffer(patch.vertexBuffer);
    patch.vertexBuffer = nullptr;
    // Only forgotten and not returned: the buffers GetIndexBuffer makes are shared by edge mask
    // and stay in m_IndexBuffers.
    patch.indexBuffer = nullptr;
    patch.vertexStride = 0;
    patch.flags &= uint8_t(~(kPatchVerticesDirty | kPatchEdgeMaskChanged));
}

void TerrainRenderer::ReturnVertexBuffer(VertexBuffer* buffer)
{
    if (buffer)
        m_VertexBufferPool.push_back(buffer);
}

// Answers a pooled or new buffer filled with the patch's vertices. The count stays 0 when there is
// no device, buffer or heightmap, so a buffer can come back with nothing written to it. It goes
// back through ReturnVertexBuffer.
VertexBuffer* TerrainRenderer::GetVertexBuffer(int32_t x, int32_t z, int32_t level, int32_t& vertexCount,
                                               int32_t& stride)
{
    vertexCount = 0;
    stride = kVertexStride;
    if (!IsGfxDevice())
        return nullptr;
    VertexBuffer* buffer = nullptr;
    if (!m_VertexBufferPool.empty())
    {
        buffer = m_VertexBufferPool.front();
        m_VertexBufferPool.erase(m_VertexBufferPool.begin());
    }
    else
    {
        buffer = GetGfxDevice().CreateVertexBuffer();
    }
    const Heightmap* heightmap = GetHeightmap();
    if (!buffer || !heightmap)
        return buffer;
    // 289 vertices of 32 bytes: on the stack, aligned for the upload.
    alignas(32) uint8_t vertices[kPatchVertexCount * kVertexStride];
    // Position at byte 0, normal at 12 and texture coordinate at 24, as GetVertexFormat declares
    // them; the two must agree.
    heightmap->FillPatchVertices({vertices, kVertexStride}, {vertices + 12, kVertexStride}, {vertices + 24, kVertexStride},
                                 x, z, level);
    GetGfxDevice().UpdateBuffer(buffer, kGfxBufferDynamic, 0, sizeof(vertices), vertices);
    vertexCount = kPatchVertexCount;
    return buffer;
}

IndexBuffer* TerrainRenderer::GetIndexBuffer(int32_t edgeMask, int32_t& indexCount)
{
    PatternBuffer& entry = m_IndexBuffers[edgeMask & 15];
    // Each mask's buffer is made on first use. If creation fails the entry stays null with a count
    // of 0, and the next call tries again.
    if (!entry.buffer && IsGfxDevice())
    {
        const TerrainPatchIndexPattern pattern = GetPatchIndexPattern(edgeMask);
        dynamic_array<uint16_t> list(kMemTempAlloc);
        // Strips are expanded, so every buffer holds a plain triangle list and the caller need not
        // know the pattern's topology.
        if (pattern.topology == PatchIndexTopology::kTriangles)
            list.assign(pattern.indices, pattern.indices + pattern.indexCount);
        else
            StripToTriangles16(pattern.indices, size_t(pattern.indexCount), list);
        const int32_t count = int32_t(list.size());
        entry.buffer = GetGfxDevice().CreateIndexBuffer();
        if (entry.buffer)
            GetGfxDevice().UpdateBuffer(entry.buffer, kGfxBufferStatic, 0, uint32_t(count) * sizeof(uint16_t), list.data());
        entry.indexCount = entry.buffer ? count : 0;
    }
    indexCount = entry.indexCount;
    return entry.buffer;
}

void TerrainRenderer::ReleaseGraphics()
{
    for (QuadTreeNode& patch : m_Patches)
    {
        ReleasePatchBuffers(patch);
        // Set after the release, which clears both flags; the patch then counts as out of date in
        // vertices and edges.
        patch.flags |= kPatchVerticesDirty | kPatchEdgeMaskChanged;
    }
    // Without a device its buffers went with it.
    const bool device = IsGfxDevice();
    for (VertexBuffer* buffer : m_VertexBufferPool)
        if (device)
            GetGfxDevice().DeleteBuffer(buffer);
    m_VertexBufferPool.clear();
    for (PatternBuffer& entry : m_IndexBuffers)
    {
        if (device && entry.buffer)
            GetGfxDevice().DeleteBuffer(entry.buffer);
        // An empty entry makes GetIndexBuffer build the buffer again when it is next asked for.
        entry = PatternBuffer{};
    }
    m_VertexFormat = nullptr;
}

const MeshVertexFormat* TerrainRenderer::GetVertexFormat()
{
    if (!m_VertexFormat)
    {
        // One 32-byte stream; the second texture coordinate reads the first's bytes.
        ChannelLayout layout{};
        layout[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        layout[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
        layout[kShaderChannelTexCoord1] = {0, 24, kChannelFormatFloat, 2};
        m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    }
    return m_VertexFormat;
}

void TerrainRenderer::SetLightmap(int32_t which, int16_t index, const Vector4f& scaleOffset)
{
    // The index is masked to the two slots there are, so an odd value means the second.
    m_LightmapIndex[which & 1] = index;
    m_LightmapScaleOffset[which & 1] = scaleOffset;
}

// Gathers what all nodes of this pass share and walks the tree from the root. The material list is
// kept by address, so m_RenderInputs is good only while the caller's list lives.
void TerrainRenderer::Render(Camera* camera, int32_t layer, bool castShadows, uint32_t reflectionProbeUsage,
                             int32_t probeAnchor, const dynamic_array<Material*>& splatMaterials,
                             Material* baseMapMaterial)
{
    m_RenderInputs.camera = camera;
    m_RenderInputs.layer = layer;
    m_RenderInputs.castShadows = castShadows;
    m_RenderInputs.reflectionProbeUsage = reflectionProbeUsage;
    m_RenderInputs.probeAnchor = probeAnchor;
    m_RenderInputs.splatMaterials = &splatMaterials;
    m_RenderInputs.baseMapMaterial = baseMapMaterial;
    m_RenderInputs.matrix = Matrix4x4f::identity;
    m_RenderInputs.matrix.SetTranslate(m_TerrainPosition);
    RenderPatch(GetRoot());
}

void TerrainRenderer::RenderPatch(QuadTreeNode& patch)
{
    if (patch.state == kPatchDrawn)
    {
        // A patch that was not drawn last time has no current vertices. One with an infinite error
        // is refreshed on every render.
        if (patch.previousState != kPatchDrawn || std::isinf(patch.precomputedError))
        {
            if (const Heightmap* heightmap = GetHeightmap())
                patch.localBounds = heightmap->GetPatchBounds(patch.x, patch.z, patch.level);
            patch.flags |= kPatchVerticesDirty;
        }
        // Worked out on each render, because a neighbour can change level while this patch stays
        // drawn.
        const int32_t mask = GetEdgeMask(patch);
        if (mask != patch.edgeMask)
        {
            patch.edgeMask = mask;
            patch.flags |= kPatchEdgeMaskChanged;
        }
        if (patch.flags & kPatchWithinSplatDistance)
        {
            // Near patches get one node per splat material, far ones a single node with the base
            // map.
            for (Material* material : *m_RenderInputs.splatMaterials)
                AddRenderNode(patch, material);
        }
        else
        {
            AddRenderNode(patch, m_RenderInputs.baseMapMaterial);
        }
        // The patch has taken over from its children, whose buffers can go back to the pool.
        if (patch.previousState == kPatchSplit)
            for (int32_t child = 0; child < 4; ++child)
                if (QuadTreeNode* below = GetChildPatch(patch, child))
                    ReleaseSubtree(*below);
    }
    else if (patch.state == kPatchSplit)
    {
        // The children take over, so this patch's own buffer is free for them to reuse.
        if (patch.previousState == kPatchDrawn)
            ReleasePatchBuffers(patch);
        for (int32_t child = 0; child < 4; ++child)
            RenderPatch(*GetChildPatch(patch, child));
    }
    else
    {
        ReleaseSubtree(patch);
    }
    // Written last, since every test above compares with the state of the previous render.
    patch.previousState = patch.state;
}

// Follows previousState and not state, because the selection has already overwritten the latter.
void TerrainRenderer::ReleaseSubtree(QuadTreeNode& patch)
{
    // What was drawn below last time; the walk stops where nothing was.
    if (patch.previousState == kPatchDrawn)
        ReleasePatchBuffers(patch);
    else if (patch.previousState == kPatchSplit)
        for (int32_t child = 0; child < 4; ++child)
            if (QuadTreeNode* below = GetChildPatch(patch, child))
                ReleaseSubtree(*below);
    // Makes the patch count as newly drawn when it returns, so that its vertices are filled again.
    patch.previousState = kPatchNotDrawn;
}

void TerrainRenderer::AddRenderNode(QuadTreeNode& patch, Material* material)
{
    QuadTreeNodeRenderer* node = QuadTreeNodeRenderer::Create();
    if (!node)
        return;
    const RenderInputs& in = m_RenderInputs;
    // The base class's Initialize is named in full because the node's own Initialize, called next,
    // hides it. The box is local to the terrain, and the matrix carries the terrain's position. A
    // null material is passed as ID 0.
    node->IntermediateRenderer::Initialize(in.matrix, patch.localBounds, material ? material->GetInstanceID() : 0, in.layer,
                     uint8_t(in.castShadows ? 2 : 0), true);
    node->Initialize(this, &patch, in.reflectionProbeUsage, in.probeAnchor);
    // The signed index is reinterpreted as 16 unsigned bits: -1 arrives as 65535.
    node->SetLightmap(uint16_t(m_LightmapIndex[0]), m_LightmapScaleOffset[0], 0);
    node->SetLightmap(uint16_t(m_LightmapIndex[1]), m_LightmapScaleOffset[1], 1);
    IntermediateRenderers& list =
        in.camera ? in.camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    // The list takes ownership of the node, so nothing here deletes it.
    list.Add(std::unique_ptr<IntermediateRenderer>(node));
}

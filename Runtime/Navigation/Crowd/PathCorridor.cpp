/*
 * Keeps an agent's polygon path in one array whose first entry is the polygon its position is on,
 * the start of surface slides, sight rays and local searches. Moves and shortcuts come back from
 * the query as lists of visited polygons, and two merges splice those lists into the front of the
 * array by way of a polygon both hold. Corners are computed from position, target and path on
 * request and not stored, so they are out of date once one of the three changes. Staleness
 * compares the mesh's connection counter with the one noted at Init or Reset, or handed over by
 * SetMeshVersion.
 */
#include "Runtime/Navigation/Crowd/PathCorridor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
constexpr int MaxMoveVisited = 16;
constexpr int MaxShortcutVisited = 32;
constexpr int TopologyIterations = 8;
constexpr int MaxTopologyPath = 8;

float HorizontalDistanceSquared(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    return dx * dx + dz * dz;
}

// The last path polygon (searched from the path's end) that the visited list holds, and its
// earliest place there; false when none.
bool FindFurthestShared(const PolyRef* path, int count, const PolyRef* visited, int visitedCount, int* outPath, int* outVisited)
{
    // Going from the end of the path makes the first match the one that skips the most of it. Path
    // 1 2 3 4 5 with visited 1 6 4 matches 4 at path place 3 and visited place 2, not the 1 both
    // begin with.
    for (int i = count - 1; i >= 0; --i)
    {
        for (int j = 0; j < visitedCount; ++j)
            if (path[i] == visited[j])
            {
                *outPath = i;
                *outVisited = j;
                return true;
            }
    }
    return false;
}
} // namespace

PathCorridor::PathCorridor() : m_Path(kMemAI) {}

bool PathCorridor::Init(const dtNavMesh* mesh, int growthStep)
{
    m_Mesh = mesh;
    // At least 1, because Reserve divides by the step.
    m_GrowthStep = std::max(growthStep, 1);
    m_Count = 0;
    m_Capacity = 0;
    m_Flags = CorridorValid;
    m_MeshVersion = mesh != nullptr ? mesh->connectionChangeCounter() : 0;
    return Reserve(m_GrowthStep);
}

bool PathCorridor::Reserve(int count)
{
    if (count <= m_Capacity)
        return true;
    // Rounds up to whole steps: with a step of 32, 33 polygons take (33 + 31) / 32 = 2 steps, a
    // capacity of 64.
    const int steps = (count + m_GrowthStep - 1) / m_GrowthStep;
    const int capacity = steps * m_GrowthStep;
    if (!m_Path.resize(size_t(capacity)))
    {
        // Goes back to the old size, so that the array and m_Capacity still agree after a failed
        // growth.
        m_Path.resize(size_t(m_Capacity));
        return false;
    }
    m_Capacity = capacity;
    return true;
}

bool PathCorridor::IsStale() const
{
    // Version 0 counts as stale whatever the mesh's counter is; MarkStale and results of exhausted
    // searches rely on that.
    return m_MeshVersion == 0 || m_Mesh == nullptr || m_MeshVersion != m_Mesh->connectionChangeCounter();
}

void PathCorridor::Reset(PolyRef polygon, const float* position)
{
    std::memcpy(m_Position, position, sizeof m_Position);
    std::memcpy(m_Target, position, sizeof m_Target);
    if (m_Capacity > 0)
    {
        m_Path[0] = polygon;
        m_Count = 1;
    }
    m_Flags = polygon != 0 ? CorridorValid : 0;
    m_MeshVersion = m_Mesh != nullptr ? m_Mesh->connectionChangeCounter() : 0;
}

void PathCorridor::SetPath(const float* target, const PolyRef* polygons, int count, bool partial, const dtNavMeshQuery& query)
{
    Reserve(count);
    // Reserve's result is not looked at: when growth fails, the path is cut here to the capacity
    // still there, losing its target end.
    count = std::min(count, m_Capacity);
    std::memcpy(m_Target, target, sizeof m_Target);
    if (count > 0)
        std::memmove(m_Path.data(), polygons, sizeof(PolyRef) * size_t(count));
    m_Count = count;
    m_Flags = uint8_t((count > 0 ? CorridorValid : 0) | (partial ? CorridorPartial : 0));
    if (count > 0)
    {
        float height = m_Target[1];
        // The lookup needs the last polygon of the path as stored, so it comes after the copy.
        // When it fails, the target keeps the height it was given.
        if (!NavStatusIsFailure(query.surfaceHeightAt(m_Path[size_t(count - 1)], m_Target, &height)))
            m_Target[1] = height;
    }
}

void PathCorridor::JumpToTarget()
{
    std::memcpy(m_Position, m_Target, sizeof m_Position);
    if (m_Count > 0)
    {
        m_Path[0] = m_Path[size_t(m_Count - 1)];
        m_Count = 1;
    }
}

void PathCorridor::SetTarget(const float* target)
{
    std::memcpy(m_Target, target, sizeof m_Target);
}

void PathCorridor::SetPosition(const float* position)
{
    std::memcpy(m_Position, position, sizeof m_Position);
}

float PathCorridor::RemainingDistance(const CorridorCorners& corners) const
{
    // The corners tell the whole way only if the last one is the path's end. A list cut at four
    // corners or at a connection stops short of it, and the answer is then infinity.
    if (corners.count > 0 && (corners.flags[corners.count - 1] & NavStraightPathEnd) != 0)
    {
        float sum = distance3D(m_Position, corners.points);
        for (int k = 1; k < corners.count; ++k)
            sum += distance3D(&corners.points[3 * (k - 1)], &corners.points[3 * k]);
        return sum;
    }
    // FindCorners drops corners the agent already stands on, so an empty list on a one-polygon
    // path means the target is in the same polygon and the straight distance holds.
    if (corners.count == 0 && m_Count == 1)
        return distance3D(m_Position, m_Target);
    return std::numeric_limits<float>::infinity();
}

void PathCorridor::MovePosition(const float* position, dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    // Only x and z are compared; a change in height alone is no move.
    if (m_Count == 0 || (position[0] == m_Position[0] && position[2] == m_Position[2]))
        return;
    float reached[3];
    PolyRef visited[MaxMoveVisited];
    int visitedCount = 0;
    if (NavStatusIsFailure(query.slideAlongSurface(m_Path[0], m_Position, position, filter, reached, visited, &visitedCount, MaxMoveVisited)))
    {
        ClearValid();
        return;
    }
    // Has to come before the height lookup: after the merge m_Path[0] is the polygon the slide
    // ended in, while before it is the one the agent came from.
    MergeMoved(visited, visitedCount);
    float height = reached[1];
    if (!NavStatusIsFailure(query.surfaceHeightAt(m_Path[0], reached, &height)))
        reached[1] = height;
    std::memcpy(m_Position, reached, sizeof m_Position);
}

bool PathCorridor::FindCorners(const dtNavMeshQuery& query, CorridorCorners& corners, bool* outPartial) const
{
    corners.count = 0;
    *outPartial = false;
    if (m_Count == 0)
        return false;
    int count = 0;
    // At most kMax corners are asked for, so on a winding path the last one may lie well before
    // the target.
    const NavStatus status = query.buildStraightPath(m_Position, m_Target, m_Path.data(), m_Count, corners.points, corners.flags,
        corners.refs, &count, CorridorCorners::kMax);
    if (NavStatusIsFailure(status))
        return false;
    *outPartial = (status & NavStatusPartial) != 0;

    // Corners on the position itself are behind the agent, unless they enter a connection.
    int first = 0;
    // 0.0001 is a squared distance, so corners within 0.01 horizontally are skipped.
    while (first < count && (corners.flags[first] & NavStraightPathConnection) == 0 &&
           HorizontalDistanceSquared(&corners.points[3 * first], m_Position) <= 0.0001f)
        ++first;
    int kept = 0;
    // Moves the kept corners to the front in place; kept never passes k, so no corner is
    // overwritten before it is read. The loop ends after a connection's corner, since what follows
    // lies beyond the crossing.
    for (int k = first; k < count; ++k)
    {
        std::memmove(&corners.points[3 * kept], &corners.points[3 * k], 3 * sizeof(float));
        corners.flags[kept] = corners.flags[k];
        corners.refs[kept] = corners.refs[k];
        ++kept;
        if ((corners.flags[k] & NavStraightPathConnection) != 0)
            break;
    }
    corners.count = kept;
    return true;
}

void PathCorridor::OptimiseVisibility(const float* point, const dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    if (m_Count == 0)
        return;
    // Hit and count start at zero, so a cast that writes nothing fails the test below and the path
    // stays as it is.
    NavRayHit hit {};
    PolyRef visited[MaxShortcutVisited];
    int visitedCount = 0;
    query.castRay(m_Path[0], m_Position, point, filter, &hit, visited, &visitedCount, MaxShortcutVisited);
    // The ray has to get practically all the way to the point; one stopped by a wall earlier would
    // lead the path into that wall.
    if (visitedCount > 1 && hit.t > 0.99f)
        MergeShortcut(visited, visitedCount);
}

void PathCorridor::OptimiseTopology(dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    // With one or two polygons there is nothing between start and end to leave out.
    if (m_Count < 3)
        return;
    if (NavStatusIsFailure(query.beginPathSearch(m_Path[0], m_Path[size_t(m_Count - 1)], m_Position, m_Target, filter)))
        return;
    // The search need not reach the target within these iterations; it is ended against the
    // current path, and what it found replaces only the stretch up to a shared polygon.
    query.continuePathSearch(TopologyIterations, nullptr);
    int size = 0;
    if (NavStatusIsFailure(query.endPathSearchTowards(&size, m_Path.data(), m_Count)))
        return;
    PolyRef found[MaxTopologyPath];
    int count = 0;
    if (NavStatusIsFailure(query.copyPathResult(found, &count, MaxTopologyPath)) || count == 0)
        return;
    MergeShortcut(found, count);
}

bool PathCorridor::MoveOverConnection(PolyRef connection, const dtNavMeshQuery& query, float* outStart, float* outEnd)
{
    const PolyRef* begin = m_Path.data();
    const PolyRef* at = std::find(begin, begin + m_Count, connection);
    if (at == begin + m_Count)
        return false;
    const int index = int(at - begin);
    // The polygon before the connection tells from which side it is entered, and so which end is
    // outStart. It is 0 when the connection comes first.
    const PolyRef previous = index > 0 ? m_Path[size_t(index - 1)] : 0;
    // Asked before anything changes, so a failure leaves path and position as they were.
    if (NavStatusIsFailure(query.mesh().connectionEndPoints(previous, connection, outStart, outEnd)))
        return false;
    // For a path of polygon, connection, polygon the index is 1 and 3 - 2 = 1 polygon stays. A
    // connection at the very end leaves an empty path.
    const int left = m_Count - (index + 1);
    std::memmove(m_Path.data(), m_Path.data() + index + 1, sizeof(PolyRef) * size_t(left));
    m_Count = left;
    std::memcpy(m_Position, outEnd, sizeof m_Position);
    return true;
}

void PathCorridor::MergeMoved(const PolyRef* visited, int visitedCount)
{
    int furthestPath = 0, furthestVisited = 0;
    if (!FindFurthestShared(m_Path.data(), m_Count, visited, visitedCount, &furthestPath, &furthestVisited))
        return;
    // The visited polygons from the one reached back to the shared one, then the rest of the path.
    const int required = std::min(visitedCount - furthestVisited, m_Capacity);
    const int origin = std::min(furthestPath + 1, m_Count);
    const int rest = std::max(0, std::min(m_Count - origin, m_Capacity - required));
    // The rest moves before the new start is written, which would otherwise overwrite it. If both
    // do not fit, the polygons nearest the target are dropped.
    std::memmove(m_Path.data() + required, m_Path.data() + origin, sizeof(PolyRef) * size_t(rest));
    // Visited runs from the old polygon to the new one, so it is written backwards to put the
    // polygon now stood on first.
    for (int i = 0; i < required; ++i)
        m_Path[size_t(i)] = visited[visitedCount - 1 - i];
    m_Count = required + rest;
}

void PathCorridor::MergeShortcut(const PolyRef* visited, int visitedCount)
{
    int furthestPath = 0, furthestVisited = 0;
    // A match at visited place 0 is the polygon the shortcut starts from, so there is nothing to
    // cut.
    if (!FindFurthestShared(m_Path.data(), m_Count, visited, visitedCount, &furthestPath, &furthestVisited) || furthestVisited <= 0)
        return;
    // The shortcut's polygons before the shared one, then the path from it on.
    const int required = std::min(furthestVisited, m_Capacity);
    const int rest = std::max(0, std::min(m_Count - furthestPath, m_Capacity - required));
    // Path 1 2 3 4 5 with visited 1 6 4: two polygons come from the shortcut, the rest is 4 5, and
    // the path becomes 1 6 4 5.
    std::memmove(m_Path.data() + required, m_Path.data() + furthestPath, sizeof(PolyRef) * size_t(rest));
    for (int i = 0; i < required; ++i)
        m_Path[size_t(i)] = visited[i];
    m_Count = required + rest;
}

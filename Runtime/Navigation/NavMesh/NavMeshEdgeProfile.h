#pragma once
// The height profile of a polygon edge on a tile border, and the matching of one tile's border
// edges against its neighbour's: what decides which polygons link across a border and which part
// of the edge the link covers.
#include <cstdint>

#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

constexpr int NavEdgeProfileMaxPoints = 16;
constexpr int NavBorderMaxMatches = 4;

struct NavEdgeProfile
{
    float points[NavEdgeProfileMaxPoints][3];
    int count;
};

// From the edge's start vertex to its end vertex, with the polygon's extra detail vertices that lie
// on it, thinned to at most max points.
void BuildEdgeProfile(const dtMeshTile& tile, int poly, int edge, int max, NavEdgeProfile& out);

struct NavBorderMatch
{
    int poly;       // in the target tile
    float rangeMin; // along the border axis (z for sides 0 and 4, x for sides 2 and 6)
    float rangeMax;
};

// The target's polygons whose border edges of side (code 0x8000 | side) meet the profile, at
// most NavBorderMaxMatches, one per polygon. cellSize bounds the height step they may differ by.
int MatchBorderEdges(const NavEdgeProfile& profile, const dtMeshTile& target, int side, float cellSize,
    NavBorderMatch (&out)[NavBorderMaxMatches]);

#pragma once
// The bridge between sprites and the sprite mesh generator: the whole-pixel region of a sprite's
// rectangle, its pixels (or a supplied outline) handed to the generator, and the generator's
// paths, mesh and bounds turned into sprite coordinates.
//
// The whole-pixel region of a rectangle (GetSpritePixelBounds, refused below 0 or more than one
// pixel past the texture), the shared step of tight meshes and outlines (GenerateSpriteShape: the
// texture's top level read once, "Sprite outline generation failed - could not read texture pixel
// data. Did you forget to make the texture readable?" when it cannot be, extrude 0 taken as 1 and
// capped at 32, detail d handed on as 1 - d, vertices around the pivot in world units with the
// index order reversed), and GenerateOutlineFromMesh (boundary edges from an open-addressing edge
// table, chained).
#include <cstdint>

#include "Runtime/Meshes/Sprite.h"

// The whole-pixel bounds of rect, x1 and y1 clamped to the data size; true when the rectangle lies
// outside (starting below 0, or ending more than one pixel past the size).
bool GetSpritePixelBounds(int32_t dataWidth, int32_t dataHeight, const Rectf& rect, int32_t& x0, int32_t& y0,
                          int32_t& x1, int32_t& y1);

// The shared step of tight meshes and outlines; every output may be null. Paths come back in pixels
// around the pivot, vertices in world units around it, the tight rectangle in region pixels.
// False only when the mesh needs more vertices than 16-bit indices reach (the arrays are then kept).
bool GenerateSpriteShape(Texture2D* texture, const Rectf& rect, const Vector2f& offset, uint32_t alphaTolerance,
                         bool detectHoles, uint32_t extrude, int32_t mode, bool useSuppliedOutline,
                         float pixelsPerUnit, float detail, SpriteOutlinePaths* paths,
                         dynamic_array<SpriteVertex>* vertices, dynamic_array<uint16_t>* indices, Rectf* tightRect,
                         Vector4f* uvTransform);

// The boundary edges of a triangle list (edges met once) chained into one path of the vertices'
// positions; separate loops follow one another.
void GenerateOutlineFromMesh(const dynamic_array<uint16_t>& indices, const dynamic_array<SpriteVertex>& vertices,
                             dynamic_array<Vector2f>& path);

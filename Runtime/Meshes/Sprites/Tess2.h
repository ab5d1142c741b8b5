#pragma once
// The functions of the system's libtess2 build the sprite tessellation calls; the library ships
// no header of its own.
extern "C" {
typedef float TESSreal;
typedef int TESSindex;
typedef struct TESStesselator TESStesselator;
typedef struct TESSalloc TESSalloc;

enum TessWindingRule
{
    TESS_WINDING_NONZERO = 1,
};

enum TessElementType
{
    TESS_POLYGONS = 0,
};

TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);
const TESSreal* tessGetVertices(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
}

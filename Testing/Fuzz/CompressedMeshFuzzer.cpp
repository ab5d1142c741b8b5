// Compressed meshes and rotation curves from their packed streams (PackedStreamsLayout.h): the
// mesh decompressed into a mesh, the curve into a curve. What decompresses must hold the counts
// its streams give: a vertex for every three position items, a key for every time.
#include <cstdlib>

#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/Fuzz/PackedStreamsLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    CompressedMesh compressed;
    CompressedAnimationCurve compressedCurve;
    packedstreams::Read(data, size, compressed, compressedCurve);

    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    if (compressed.Decompress(*mesh) && mesh->GetVertexCount() != compressed.m_Vertices.m_NumItems / 3)
        std::abort();
    Object::DestroySingle(mesh);

    AnimationCurveQuat curve;
    if (compressedCurve.DecompressQuaternionCurve(curve) &&
        uint32_t(curve.GetKeyCount()) != compressedCurve.m_Times.m_NumItems)
        std::abort();
    return 0;
}

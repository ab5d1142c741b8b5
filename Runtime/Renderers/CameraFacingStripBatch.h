#pragma once
// What line and trail renderers share around the strip builder: the per-renderer record of where
// its last strip lies and for which camera view, the preparation pass that builds every stale
// strip of one camera into one dynamic-buffer chunk through one geometry job (its strips the
// batches of a GeometryJobBatchRun, spread over the workers, from records a preparation keeps),
// and the draw of strip ranges from that chunk. Main thread; the jobs work on copies, or on what
// the caller keeps while the main thread waits for them.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Renderers/CameraFacingStrip.h"

class Camera;
class GfxDevice;
class ShaderPropertySheet;
struct ChannelAssignments;
struct LineStripJobRecord;

struct CachedStrip
{
    DynamicVBOChunkHandle chunk;
    // Byte offset of the strip's first vertex within the chunk.
    uint32_t offset = 0;
    // World-to-clip matrix and culling mask of the camera it was built for.
    Matrix4x4f view;
    uint32_t mask = 0;
};

// The records of a preparation's batches, kept from one call to the next: the same renderers queue
// the same records frame after frame, and a batch rewrites a record only where it changed, so the
// main thread leaves shared the cache lines the workers read the last time. Main thread; a
// preparation keeps one for all its calls.
struct CameraFacingStripRecords
{
    CameraFacingStripRecords();
    ~CameraFacingStripRecords();
    CameraFacingStripRecords(const CameraFacingStripRecords&) = delete;
    CameraFacingStripRecords& operator=(const CameraFacingStripRecords&) = delete;

    // The camera's matrices, which every record refers to.
    std::unique_ptr<LineParameters> camera;
    // In chunk order: the records, the job's batches (their addresses), the vertex counts and the
    // strips they are built for.
    std::vector<LineStripJobRecord> records;
    std::vector<void*> batches;
    std::vector<uint32_t> vertexCounts;
    std::vector<CachedStrip*> strips;
    // Held by a batch; a batch made while another holds it keeps records of its own.
    bool held = false;
};

class CameraFacingStripBatch
{
public:
    // Room for stripCapacity strips is taken at once, so queueing them does not reallocate, and the
    // workers that will build them are woken now, while the strips are queued. With kept, the
    // batch's records are those (unless another batch holds them), else its own.
    CameraFacingStripBatch(Camera& camera, int32_t stripCapacity, CameraFacingStripRecords* kept = nullptr);
    ~CameraFacingStripBatch();
    CameraFacingStripBatch(const CameraFacingStripBatch&) = delete;
    CameraFacingStripBatch& operator=(const CameraFacingStripBatch&) = delete;

    // The strip's chunk is still valid and it was built for this camera's view (bitwise).
    bool IsCurrent(const CachedStrip& strip) const;
    // Queues a strip of pointCount points that the job reads from source, with the colours, widths
    // and gradient flag of parameters and, when given, objectToWorld to move the points into the
    // world first; the job reads all three where they lie (Build waits for the job, so they only
    // have to stay as they are until Build returns). The camera matrices are the batch's. A strip
    // that does not fit (its vertices would end past the chunk's 32-bit byte offsets, or the room
    // it needs gets no memory) is refused with an error: false, and the strip's chunk is cleared so
    // it draws nothing.
    bool Add(CachedStrip& strip, uint32_t pointCount, const LineParameters& parameters,
             const Matrix4x4f* objectToWorld, const Vector3f* source);
    // The same for points the caller writes: the room for them, or null when refused. The
    // parameters are copied.
    Vector3f* AddToFill(CachedStrip& strip, uint32_t pointCount, const LineParameters& parameters,
                        const Matrix4x4f* objectToWorld);
    // Runs the job into one chunk, hands it to every queued strip and waits for the job. Once per
    // batch.
    void Build();

private:
    LineStripJobRecord* Queue(CachedStrip& strip, uint32_t pointCount, const LineParameters& parameters,
                              const Matrix4x4f* objectToWorld, const Vector3f* source);

    GfxDevice& m_Device;
    const DynamicVBO* m_VBO;
    GeometryJobBatchRun m_Run;
    std::unique_ptr<CameraFacingStripRecords> m_OwnRecords;
    CameraFacingStripRecords& m_Kept;
    Matrix4x4f m_WorldToClip;
    uint32_t m_CullingMask;
    uint32_t m_ByteOffset = 0;
    // Strips queued so far: the first of the kept records.
    int32_t m_Count = 0;
    // The blocks of room for points (and copied parameters) the records point into.
    std::vector<void*> m_Blocks;
    // The free part of the last block.
    uint8_t* m_BlockNext = nullptr;
    uint8_t* m_BlockEnd = nullptr;
};

// The draw of several strips of one chunk: one range each (stride 24, the strip's offset, the
// given vertex count), all in one draw from the first strip's chunk with the world matrix at
// identity. Each custom sheet is applied as its strip is added, so the last one is in effect.
class CameraFacingStripDraw
{
public:
    CameraFacingStripDraw();
    // A strip without a chunk (refused when it was queued) is left out.
    void Add(const CachedStrip& strip, uint32_t vertexCount, const ShaderPropertySheet* sheet);
    // Nothing without strips or when the chunk is no longer valid.
    void Draw(const ChannelAssignments& channels);

private:
    GfxDevice& m_Device;
    DynamicVBOChunkHandle m_Chunk;
    std::vector<DynamicVBODrawRange> m_Ranges;
};

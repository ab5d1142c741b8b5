// The batching jobs on worker threads: the same buffers whatever the number of workers, and a
// recolouring's the same as a whole rebuild's.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Canvas/CanvasBatchingTestSupport.h"
#include "Runtime/Core/Jobs/JobQueue.h"

namespace
{
using namespace canvastest;

// Neighbours 10 apart but 15 wide overlap, and two materials with three textures repeat every six
// quads, so depth, sorting and batch cutting all have work to do. Quad 4999 lands in column 99,
// row 49, at (990, 490).
TEST_F(CanvasBatchingTest, TheJobsWriteTheSameBuffersOnAnyNumberOfWorkers)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* materials[2] = {NewMaterial(), NewMaterial()};
    Texture2D* textures[3] = {NewTexture(), NewTexture(), NewTexture()};
    Transform& root = TransformOfCanvas(canvas);
    for (int32_t i = 0; i < 5000; ++i)
    {
        const float x = float(i % 100) * 10.0f;
        const float y = float(i / 100) * 10.0f;
        NewQuad(root, Rectf(x, y, 15, 15), ColorRGBAf(float(i % 7) / 7.0f, 0.5f, 1.0f, 1.0f), materials[i % 2],
                textures[i % 3]);
    }
    std::vector<std::vector<uint8_t>> vertexBytes;
    std::vector<std::vector<uint8_t>> indexBytes;
    // Zero stands for no queue at all, the path that runs each step on the calling thread, and its
    // result is what the others are compared with.
    for (const uint32_t workers : {0u, 1u, 7u})
    {
        SCOPED_TRACE(workers);
        std::unique_ptr<JobQueue> queue = workers ? std::make_unique<JobQueue>(workers, "canvas test", "canvas worker") : nullptr;
        GetCanvasManager()->SetJobQueue(queue.get());
        // No element changes between rounds, so the rebuild has to be asked for.
        canvas.MarkForReorderAndRebuild();
        const CanvasBatchData& data = Batch(canvas);
        EXPECT_GT(data.usedSubBatches, 1);
        // Copied out, since the next round writes the buffers again.
        vertexBytes.push_back(RecordingGfxDevice::GetBufferBytes(*data.vertexBuffer));
        indexBytes.push_back(RecordingGfxDevice::GetBufferBytes(*data.indexBuffer));
        // The queue dies at the end of this round, so the manager must let go of it first.
        GetCanvasManager()->SetJobQueue(nullptr);
    }
    // 5000 quads of 4 vertices at 60 bytes make 1,200,000 bytes; this rules out a match between
    // empty or partial buffers.
    ASSERT_EQ(vertexBytes[0].size(), 5000u * 4u * kCanvasVertexStride);
    EXPECT_TRUE(vertexBytes[0] == vertexBytes[1] && vertexBytes[0] == vertexBytes[2]);
    EXPECT_TRUE(indexBytes[0] == indexBytes[1] && indexBytes[0] == indexBytes[2]);
}

// The unseen quads are 7, 57 and so on to 457, ten in all. Quad 10 therefore has item 9 and quad
// 2999 item 2989, which a redrawing must work out correctly to write to the right vertices.
TEST_F(CanvasBatchingTest, ARecolouringOnWorkersWritesWhatAWholeRebuildWrites)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* material = NewMaterial();
    Texture2D* textures[2] = {NewTexture(), NewTexture()};
    std::vector<CanvasRenderer*> renderers;
    // Some quads of the first prepare batch are unseen, so later batches' items start before
    // their elements' places.
    for (int32_t i = 0; i < 3000; ++i)
        renderers.push_back(&NewQuad(TransformOfCanvas(canvas), Rectf(float(i % 60) * 10.0f, float(i / 60) * 10.0f, 15, 15),
                                     i < 500 && i % 50 == 7 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f) : kWhite, material,
                                     textures[i % 2]));
    JobQueue queue(7, "canvas test", "canvas worker");
    GetCanvasManager()->SetJobQueue(&queue);
    Batch(canvas);
    // The first recolouring keeps its geometry, the second rewrites only its elements'.
    renderers[3]->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    Batch(canvas);
    renderers[10]->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Alpha stays above zero, so the quad remains visible and the set of draws is unchanged.
    renderers[2999]->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f));
    const CanvasBatchData& recoloured = Batch(canvas);
    // Shows that the short path ran: a whole rebuild would have left this list empty.
    EXPECT_EQ(recoloured.kept.redrawnItems.size(), 2u);
    const std::vector<uint8_t> vertexBytes = RecordingGfxDevice::GetBufferBytes(*recoloured.vertexBuffer);
    const std::vector<uint8_t> indexBytes = RecordingGfxDevice::GetBufferBytes(*recoloured.indexBuffer);
    // Forces the whole path with the same colours, after the recoloured bytes have been copied.
    canvas.MarkForReorderAndRebuild();
    const CanvasBatchData& whole = Batch(canvas);
    EXPECT_TRUE(RecordingGfxDevice::GetBufferBytes(*whole.vertexBuffer) == vertexBytes);
    EXPECT_TRUE(RecordingGfxDevice::GetBufferBytes(*whole.indexBuffer) == indexBytes);
    GetCanvasManager()->SetJobQueue(nullptr);
}

}  // namespace

// Compute on the OpenGL ES device: a dispatch writes a storage buffer, and the barriers that a
// later read and a later draw need are issued once, only after a write.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GLES/ComputeGLES.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using namespace glesdrawtest;

constexpr const char* kFillShader = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 3u + 1u; }
)";
constexpr uint32_t kElements = 8;

class ComputeGLESTests : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
        m_Program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kFillShader),
                                                   std::strlen(kFillShader));
        ASSERT_NE(m_Program, nullptr);
        m_Buffer = m_Device->CreateComputeBufferID();
        m_Device->CreateComputeBuffer(m_Buffer, kElements, sizeof(uint32_t), 0);
    }
    void TearDown() override
    {
        if (m_Device)
        {
            m_Device->DestroyComputeBuffer(m_Buffer);
            m_Device->DestroyComputeProgram(m_Program);
        }
        DeviceDrawTest::TearDown();
    }
    void DispatchFill()
    {
        ComputeResourceBindings bindings;
        bindings.randomWrites.push_back({m_Buffer, 0});
        m_Device->UpdateComputeResources(bindings);
        m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    }
    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> values(kElements, 0xFFFFFFFFu);
        m_Device->GetComputeBufferData(m_Buffer, values.data(), values.size() * sizeof(uint32_t));
        return values;
    }

    ComputeProgram* m_Program = nullptr;
    ComputeBufferID m_Buffer = 0;
};

TEST_F(ComputeGLESTests, ABufferStartsZeroedAndReadsWithoutBarrierBeforeAnyWrite)
{
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    EXPECT_EQ(ReadBack(), std::vector<uint32_t>(kElements, 0u));
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 0u);
}

TEST_F(ComputeGLESTests, ADispatchWritesTheBufferAndTheReadIssuesOneBufferUpdateBarrier)
{
    DispatchFill();
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < kElements; ++i)
        expected.push_back(i * 3 + 1);
    EXPECT_EQ(ReadBack(), expected);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
    // Nothing wrote it since: the second read needs no barrier.
    EXPECT_EQ(ReadBack(), expected);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
}

TEST_F(ComputeGLESTests, StorageWrittenByADispatchIsMadeVisibleToTheNextUseOnce)
{
    DispatchFill();
    // Bound for reading by a second dispatch: its flush issues the storage barrier once.
    ComputeResourceBindings reading;
    reading.buffers.push_back({m_Buffer, 0, -1, 0});
    m_Device->UpdateComputeResources(reading);
    EXPECT_EQ(m_Device->GetFrameStats().apiDrawCalls, 0);
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
    m_Device->UpdateComputeResources(reading);
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
}
}  // namespace

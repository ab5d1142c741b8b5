#pragma once
// GPU skinning of the OpenGL ES device by transform feedback: a generated vertex shader blends
// each source vertex's bone matrices and the transformed position, normal and tangent are
// captured into the destination vertex buffer with rasterization off. The bones reach the
// shader as a uniform array, a uniform block or a float texture, whichever holds the pose's
// bone count (rounded up to a multiple of 8); the method is kept while it can hold the count.
// Programs are cached by bones per vertex, channels, method and bone count.
//
// Source layout of a job: the source buffer holds position (3 floats), then the normal (3
// floats) and tangent (4 floats) when the channels ask for them, per vertex from its start
// (sourceStride apart, or packed when 0), and from sourceOffset one skin record per vertex: the
// bone index (one bone), two weights and two indices (two bones) or four weights and four
// indices (four bones), or those records from sourceOffset in a separate skin buffer; weights
// are floats, indices 32-bit integers. The destination receives
// the same vertex layout, packed.
//
// Skinning: pose buffers exist where hasGPUSkinning. UpdateSkinPoseBuffer rounds the bone count up
// to 8 and writes three rows per bone into a uniform array, a pooled uniform block or one of three
// rotating RGBA32F textures, the first whose limits hold the count (kept while it does). SkinOnGPU
// builds a vertex shader per (bones per vertex, channels, method, bone count), captures position,
// normal and tangent with rasterization off into the destination buffer, and counts one API draw
// per mesh. Source layout: vertices from the buffer's start, skin records (weights, then indices)
// from sourceOffset, in the source buffer or in a separate skinBuffer (a mesh's skin buffer beside
// its first stream). The texture's sampler is declared high precision: a vertex stage's default
// would round the rows to half floats.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCompute.h"

class GLWrapperGLES;
class DataBufferGLES;

enum TFMethodKindGLES : int32_t
{
    kTFMethodUniform = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

// Where the bone rows go and how the shader reads them.
class TFMethodGLES
{
public:
    explicit TFMethodGLES(TFMethodKindGLES kind) : m_Kind(kind) {}
    virtual ~TFMethodGLES() = default;
    TFMethodKindGLES GetKind() const { return m_Kind; }
    // Storage for the float count of bone rows.
    virtual float* GetBoneRows(uint32_t floats) = 0;
    virtual void Upload() = 0;
    // location: the bones uniform's location or the block's index.
    virtual void Bind(int32_t location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHold(uint32_t bones) const = 0;

private:
    TFMethodKindGLES m_Kind;
};

struct TransformFeedbackSkinPoseBuffer final : GPUSkinPoseBuffer
{
    uint32_t GetBoneCount() const { return boneCount; }
    uint32_t boneCount = 0;
    std::unique_ptr<TFMethodGLES> method;
};

class TransformFeedbackSkinningGLES
{
public:
    explicit TransformFeedbackSkinningGLES(GLWrapperGLES& api) : m_Api(api) {}
    ~TransformFeedbackSkinningGLES() { ReleasePrograms(); }
    TransformFeedbackSkinningGLES(const TransformFeedbackSkinningGLES&) = delete;
    TransformFeedbackSkinningGLES& operator=(const TransformFeedbackSkinningGLES&) = delete;

    // Stores the first boneCount matrices (column-major) as bone rows.
    void UpdatePose(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* matrices, int32_t boneCount);
    // Queues the job (dropped when its program cannot be built); with the flush flag runs every
    // queued job.
    void Skin(const GPUSkinningInfo& job);
    void Flush();
    // Deletes every program and the shared fragment shader (context loss, shutdown).
    void ReleasePrograms();
    size_t GetProgramCount() const { return m_Programs.size(); }

private:
    struct Program
    {
        uint32_t program = 0;
        int32_t bonesLocation = -1;
    };
    struct Job
    {
        const Program* program;
        GPUSkinningInfo info;
        TFMethodGLES* method;
    };
    const Program* FindOrBuildProgram(uint32_t bones, TFMethodKindGLES method, int32_t bonesPerVertex,
                                      uint32_t channels);
    bool BuildFragmentShader();
    void SetUpInputs(const Job& job, DataBufferGLES& source, DataBufferGLES& skin);

    GLWrapperGLES& m_Api;
    std::map<uint64_t, Program> m_Programs;
    uint32_t m_FragmentShader = 0;
    std::vector<Job> m_Pending;
};

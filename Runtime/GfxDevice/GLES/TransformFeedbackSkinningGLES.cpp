/*
 * Skins vertices on the GPU by drawing them as points through a generated vertex shader and
 * capturing its outputs in a destination buffer. UpdatePose stores the bone matrices through one
 * of three methods: plain uniforms, a uniform buffer or a float texture. Skin then pairs the pose
 * with a matching program and queues a job, and Flush draws the queue with rasterisation off.
 * UpdatePose has to come before Skin, which queues nothing for a pose without a method.
 */
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <string>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Three rows of four floats, 48 bytes. The fourth row of a bone matrix is constant, so the shader
// supplies it.
constexpr uint32_t kFloatsPerBone = 12;
// The GL format table's row of four 32-bit float channels.
constexpr int32_t kBoneTextureFormatRow = 25;
constexpr int32_t kBoneTextureCount = 3;
constexpr int32_t kSkinPositionLocation = 0;
constexpr int32_t kSkinNormalLocation = 2;
constexpr int32_t kSkinTangentLocation = 3;
constexpr int32_t kSkinIndicesLocation = 4;
constexpr int32_t kSkinWeightsLocation = 5;
constexpr int32_t kFloatFormat = 0;
constexpr int32_t kUInt32Format = 4;

const GraphicsCapsGLES& SkinCaps(GLWrapperGLES& api)
{
    return api.GetCaps().gles;
}

// Four components make one vec4; ten of those are left aside and each bone takes three. With 1024
// components that is (256 - 10) / 3 = 82, and bones must stay below it: 80 fit, 88 do not.
bool UniformMethodHolds(const GLWrapperGLES& api, uint32_t bones)
{
    return int64_t(bones) < (api.GetCaps().gles.maxVertexUniformComponents / 4 - 10) / 3;
}

// A bone takes 48 bytes of the block. A limit of 16384 bytes gives 341, so 336 is the highest
// multiple of 8 that fits.
bool UniformBufferMethodHolds(const GLWrapperGLES& api, uint32_t bones)
{
    const GraphicsCapsGLES& gles = api.GetCaps().gles;
    return gles.useUniformBuffers && uint32_t(gles.maxUniformBlockSize / 48) >= bones;
}

// Keeps the rows in memory and sends them only in Bind. Uniform values belong to the program in
// use, so Flush has to call UseProgram before Bind.
class UniformTFMethod final : public TFMethodGLES
{
public:
    explicit UniformTFMethod(GLWrapperGLES& api) : TFMethodGLES(kTFMethodUniform), m_Api(api) {}
    float* GetBoneRows(uint32_t floats) override
    {
        m_Rows.resize(floats);
        return m_Rows.data();
    }
    void Upload() override {}
    void Bind(int32_t location) override
    {
        // The count is in vec4s: 8 bones are 96 floats and therefore 24 vectors.
        m_Api.gl.glUniform4fv(location, GLsizei(m_Rows.size() / 4), m_Rows.data());
    }
    void AfterDraw() override {}
    bool CanHold(uint32_t bones) const override { return UniformMethodHolds(m_Api, bones); }

private:
    GLWrapperGLES& m_Api;
    std::vector<float> m_Rows;
};

// Takes a buffer from the pool for each pose update and hands the previous one back. The buffer
// stays mapped between GetBoneRows and Upload, so Upload must run before anything draws with it.
class UniformBufferTFMethod final : public TFMethodGLES
{
public:
    explicit UniformBufferTFMethod(GLWrapperGLES& api) : TFMethodGLES(kTFMethodUniformBuffer), m_Api(api) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer)
            m_Buffer->Release();
    }
    float* GetBoneRows(uint32_t floats) override
    {
        if (m_Buffer)
            m_Buffer->Release();
        // For example 8 bones are 96 floats, or 384 bytes.
        const auto bytes = int32_t(floats * sizeof(float));
        m_Buffer = BufferPoolGLES::Get().Acquire(bytes, kBufferUsageConstant, false);
        return static_cast<float*>(
            m_Buffer->Map(0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    }
    void Upload() override
    {
        m_Buffer->Unmap();
    }
    // The location is not needed: FindOrBuildProgram ties the program's block to binding point 0,
    // which is the point used here.
    void Bind(int32_t) override { m_Api.BindUniformBuffer(0, m_Buffer->GetName()); }
    void AfterDraw() override { m_Buffer->RecordUse(); }
    bool CanHold(uint32_t bones) const override { return UniformBufferMethodHolds(m_Api, bones); }

private:
    GLWrapperGLES& m_Api;
    DataBufferGLES* m_Buffer = nullptr;
};

// Stores each bone as one texture row of three RGBA float texels, one texel per matrix row.
// AfterDraw moves on to the next of three textures, so the next Upload writes a different one from
// the texture just drawn with.
class TextureTFMethod final : public TFMethodGLES
{
public:
    explicit TextureTFMethod(GLWrapperGLES& api) : TFMethodGLES(kTFMethodTexture), m_Api(api) {}
    ~TextureTFMethod() override
    {
        for (uint32_t& texture : m_Textures)
            if (texture && texture != kGLNoName)
                m_Api.DeleteTexture(texture);
    }
    float* GetBoneRows(uint32_t floats) override
    {
        m_Bones = floats / kFloatsPerBone;
        m_Rows.resize(floats);
        return m_Rows.data();
    }
    void Upload() override
    {
        uint32_t& texture = m_Textures[size_t(m_Current)];
        if (texture && m_Heights[size_t(m_Current)] < m_Bones)
            m_Api.DeleteTexture(texture);
        if (!texture || texture == kGLNoName)
        {
            texture = m_Api.CreateTexture(kTexDim2D, kBoneTextureFormatRow, 1, 3, int32_t(m_Bones), 1);
            m_Heights[size_t(m_Current)] = m_Bones;
        }
        m_Api.UploadTextureSubImage(texture, kTexDim2D, kBoneTextureFormatRow, 0, 0, 0, 0, 3, int32_t(m_Bones), 1,
                                    int32_t(m_Rows.size() * sizeof(float)), m_Rows.data());
    }
    void Bind(int32_t) override
    {
        // A sampler object bound to the unit would override the texture's own parameters set
        // below, so it is removed first.
        m_Api.BindSampler(0, 0);
        m_Api.BindTextureOnUnit(0, m_Textures[size_t(m_Current)], kTexDim2D);
        // Float textures are not filterable: the rows are read texel for texel.
        TextureParamsGLES params;
        params.filter = 0;
        params.wrap = 1;
        m_Api.SetTextureParams(kTexDim2D, params);
    }
    void AfterDraw() override
    {
        m_Api.BindTextureOnUnit(0, 0, kTexDim2D);
        m_Current = (m_Current + 1) % kBoneTextureCount;
    }
    // Bones are stacked along the height, so the largest texture size is the limit.
    bool CanHold(uint32_t bones) const override { return uint32_t(m_Api.GetCaps().maxTextureSize) >= bones; }

private:
    GLWrapperGLES& m_Api;
    uint32_t m_Textures[kBoneTextureCount] = {};
    uint32_t m_Heights[kBoneTextureCount] = {};
    int32_t m_Current = 0;
    uint32_t m_Bones = 0;
    std::vector<float> m_Rows;
};

// Plain uniforms are preferred, then a uniform buffer; the texture takes the bone counts that
// neither of them holds.
std::unique_ptr<TFMethodGLES> CreateMethodFor(GLWrapperGLES& api, uint32_t bones)
{
    if (UniformMethodHolds(api, bones))
        return std::make_unique<UniformTFMethod>(api);
    if (UniformBufferMethodHolds(api, bones))
        return std::make_unique<UniformBufferTFMethod>(api);
    return std::make_unique<TextureTFMethod>(api);
}

// Packs the four values into separate bit ranges: channels below bit 16, bones per vertex from bit
// 16, the method from bit 19 and the bone count from bit 25. Four bones per vertex set bit 18,
// just below the method. A wider value would run into its neighbour and let two different programs
// share a key.
uint64_t SkinProgramKey(uint32_t bones, TFMethodKindGLES method, int32_t bonesPerVertex, uint32_t channels)
{
    return uint64_t(bonesPerVertex) * 65536u + channels + uint64_t(method) * 524288u + uint64_t(bones) * 33554432u;
}

// Builds the vertex shader text for one combination of bone count, method, influences and
// channels. The input locations written here must match the kSkin...Location constants that
// SetUpInputs uses, and the output names must match the varyings in FindOrBuildProgram.
std::string SkinVertexShaderSource(bool es, uint32_t bones, TFMethodKindGLES method, int32_t bonesPerVertex,
                                   uint32_t channels)
{
    const bool normals = (channels & kGPUSkinNormal) != 0;
    const bool tangents = (channels & kGPUSkinTangent) != 0;
    const char* precision = es ? " highp " : " ";
    std::string text = "#version ";
    text += es ? "300 es\n" : "150\n";
    if (!es)
        text += "#extension GL_ARB_explicit_attrib_location : enable\n";
    text += "const int max_bone_count = " + std::to_string(bones) + ";\nconst";
    text += precision;
    text += "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst";
    text += precision;
    text += "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (normals)
        text += "layout(location=2) in vec3 in_normal;\n";
    if (tangents)
        text += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        text += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        text += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        text += "layout(location=4) in int in_boneIndices;\n";
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    if (method == kTFMethodUniformBuffer)
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (method == kTFMethodTexture)
        // A vertex shader's samplers default to low precision, which would round the bone
        // rows to half floats: the rows are read at full precision.
        text += es ? "uniform highp sampler2D bones;\n" : "uniform sampler2D bones;\n";
    else
        text += "uniform vec4 bones[max_bone_count*3];\n";
    // Each branch leaves mat4( open after three vectors; the text that follows adds the constant
    // fourth one and closes it.
    text += "#define GET_MATRIX(idx) ";
    if (method == kTFMethodUniformBuffer)
        text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                "Matrices.bones[int(idx)*3 + 2]";
    else if (method == kTFMethodTexture)
        text += "mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex != 2 && bonesPerVertex != 4)
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else
    {
        // The first influence is always applied. The later ones are added only when their weight
        // is above zero, which saves the matrix reads for unused slots.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        text += "\tif(in_boneWeights[1] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * "
                "in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
            text += "\tif(in_boneWeights[2] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * "
                    "in_boneWeights[2] ;\n \tif(in_boneWeights[3] > 0.0)\n\t\tlocalToWorldMatrix += "
                    "GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    // The matrix rows were passed to mat4 as columns, so the vector stands on the left: each
    // result component is then the dot product with one original row.
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 leaves out the translation. The product's w is 0 as well, so normalising all four
    // components gives the same direction as normalising xyz alone.
    if (normals)
        text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's w is no direction, so it is passed through unchanged.
    if (tangents)
        text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
                "in_tangent.w);\n";
    text += "}\n";
    return text;
}

// Position takes 12 bytes, the normal 12 and the tangent 16, so all three together make 40.
uint32_t SkinVertexBytes(uint32_t channels)
{
    return 12u + ((channels & kGPUSkinNormal) ? 12u : 0u) + ((channels & kGPUSkinTangent) ? 16u : 0u);
}

// Two influences are two float weights and two 32-bit indices, 16 bytes; four take 32. A single
// influence has no weight, only its 4-byte index.
uint32_t SkinRecordBytes(int32_t bonesPerVertex)
{
    return bonesPerVertex == 2 ? 16u : bonesPerVertex == 4 ? 32u : 4u;
}
}  // namespace

// Stores a new set of bone matrices in the pose, choosing a storage method on first use. A
// negative count, or a null array with a positive count, leaves the pose as it was.
void TransformFeedbackSkinningGLES::UpdatePose(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* matrices,
                                               int32_t boneCount)
{
    if (boneCount < 0 || (boneCount > 0 && !matrices))
        return;
    // Rounds up to a multiple of 8: 13 becomes 20 with its low bits cleared, which is 16, while 16
    // stays 16. The count is part of the shader and its key, so nearby skeleton sizes share one
    // program.
    const uint32_t bones = (uint32_t(boneCount) + 7u) & ~7u;
    // The current method is kept as long as it can hold the new count, even if CreateMethodFor
    // would now choose another kind.
    if (bones != pose.boneCount && pose.method && !pose.method->CanHold(bones))
        pose.method.reset();
    pose.boneCount = bones;
    if (!pose.method)
        pose.method = CreateMethodFor(m_Api, bones);
    float* rows = pose.method->GetBoneRows(bones * kFloatsPerBone);
    if (!rows)
        return;
    // Only the rows of real bones are written. For bone 2, row 1, column 3 the index is 24 + 4 + 3
    // = 31.
    for (uint32_t bone = 0; bone < std::min(bones, uint32_t(boneCount)); ++bone)
    {
        const Matrix4x4f& matrix = matrices[bone];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                rows[bone * kFloatsPerBone + uint32_t(row * 4 + column)] = matrix.Get(row, column);
    }
    pose.method->Upload();
}

// Makes the one fragment shader that all skinning programs share. With rasterisation off it never
// runs, but OpenGL ES does not link a program without one. A failed compile leaves 0, so the next
// call tries again.
bool TransformFeedbackSkinningGLES::BuildFragmentShader()
{
    if (m_FragmentShader)
        return true;
    const bool es = IsGLESLevel(m_Api.GetLevel());
    std::string text = "#version ";
    text += es ? "300 es" : "150";
    text += "\n\n";
    if (es)
        text += "precision lowp float;\n";
    text += "out vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    m_FragmentShader = m_Api.CompileShader(4, text.c_str());
    if (m_Api.CheckShaderCompile(m_FragmentShader))
        return true;
    ConsolePrint("ERROR: Unable to compile Transform Feedback fragment shader!\n");
    m_FragmentShader = 0;
    return false;
}

// Returns the cached program for the combination or builds it, and null when compiling or linking
// fails; failures are not cached. Queued jobs keep the returned pointer, so m_Programs must leave
// its elements in place while others are added.
const TransformFeedbackSkinningGLES::Program* TransformFeedbackSkinningGLES::FindOrBuildProgram(
    uint32_t bones, TFMethodKindGLES method, int32_t bonesPerVertex, uint32_t channels)
{
    const uint64_t key = SkinProgramKey(bones, method, bonesPerVertex, channels);
    if (const auto found = m_Programs.find(key); found != m_Programs.end())
        return &found->second;
    if (!BuildFragmentShader())
        return nullptr;
    const std::string source =
        SkinVertexShaderSource(IsGLESLevel(m_Api.GetLevel()), bones, method, bonesPerVertex, channels);
    uint32_t vertex = m_Api.CompileShader(0, source.c_str());
    if (!m_Api.CheckShaderCompile(vertex))
    {
        ConsolePrint("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    Program program;
    program.program = m_Api.CreateProgram(vertex, 0, 0, 0, m_FragmentShader);
    std::vector<const char*> varyings;
    // The order of the varyings is the layout of the destination: position, normal, tangent,
    // packed without gaps for each vertex.
    if (channels & kGPUSkinPosition)
        varyings.push_back("out_pos");
    if (channels & kGPUSkinNormal)
        varyings.push_back("out_normal");
    if (channels & kGPUSkinTangent)
        varyings.push_back("out_tangent");
    // The captured outputs are fixed at link time, so they must be named before LinkProgram.
    m_Api.gl.glTransformFeedbackVaryings(program.program, GLsizei(varyings.size()), varyings.data(),
                                         GL_INTERLEAVED_ATTRIBS);
    m_Api.LinkProgram(program.program);
    // Linked, the program keeps what it needs of the vertex shader.
    m_Api.DeleteShader(vertex);
    if (!m_Api.CheckProgramLink(program.program))
    {
        ConsolePrint("ERROR: Unable to link Transform Feedback shader!\n");
        return nullptr;
    }
    if (method == kTFMethodUniformBuffer)
    {
        program.bonesLocation = int32_t(m_Api.gl.glGetUniformBlockIndex(program.program, "MtxBlock"));
        m_Api.gl.glUniformBlockBinding(program.program, GLuint(program.bonesLocation), 0);
    }
    else
    {
        program.bonesLocation = m_Api.gl.glGetUniformLocation(program.program, "bones");
        if (method == kTFMethodTexture)
        {
            // glUniform1i sets the program in use. Unit 0 is the one to which TextureTFMethod
            // binds the bones.
            m_Api.UseProgram(program.program);
            m_Api.gl.glUniform1i(program.bonesLocation, 0);
        }
    }
    return &m_Programs.emplace(key, program).first->second;
}

// Queues one job and, if asked, draws everything queued so far. A job with a foreign or unprepared
// pose, a missing buffer or no vertices is dropped, but its flush request still counts.
void TransformFeedbackSkinningGLES::Skin(const GPUSkinningInfo& job)
{
    auto* pose = dynamic_cast<TransformFeedbackSkinPoseBuffer*>(job.pose);
    if (pose && pose->method && job.sourceBuffer && job.destinationBuffer && job.vertexCount > 0)
    {
        // A job refers to the program and the pose's method by plain pointer, so both have to live
        // until the queue is drawn or cleared.
        if (const Program* program =
                FindOrBuildProgram(pose->boneCount, pose->method->GetKind(), job.bonesPerVertex, job.channels))
            m_Pending.push_back({program, job, pose->method.get()});
    }
    if (job.flush)
        Flush();
}

// Points the shader's inputs at the vertex buffer and the skin records. The vertex data starts at
// byte 0 of its buffer, while sourceOffset applies to the records alone.
void TransformFeedbackSkinningGLES::SetUpInputs(const Job& job, DataBufferGLES& source, DataBufferGLES& skin)
{
    const uint32_t channels = job.info.channels;
    // A stride of 0 means packed vertices, so it is worked out from the channels.
    const auto stride = int32_t(job.info.sourceStride ? job.info.sourceStride : SkinVertexBytes(channels));
    const uint32_t name = source.GetName();
    uint32_t used = 1u << kSkinPositionLocation;
    m_Api.SetVertexAttrib(kSkinPositionLocation, name, kVertexAttribFloat, 3, kFloatFormat, stride, 0);
    if (channels & kGPUSkinNormal)
    {
        m_Api.SetVertexAttrib(kSkinNormalLocation, name, kVertexAttribFloat, 3, kFloatFormat, stride, 12);
        used |= 1u << kSkinNormalLocation;
    }
    if (channels & kGPUSkinTangent)
    {
        // The tangent follows the normal at byte 24, or takes its place at byte 12 when there is
        // none.
        m_Api.SetVertexAttrib(kSkinTangentLocation, name, kVertexAttribFloat, 4, kFloatFormat, stride,
                              (channels & kGPUSkinNormal) ? 24 : 12);
        used |= 1u << kSkinTangentLocation;
    }
    // Other counts fall back to a single index, as the shader text does.
    const int32_t bonesPerVertex = job.info.bonesPerVertex == 2 || job.info.bonesPerVertex == 4 ? job.info.bonesPerVertex : 1;
    const auto recordStride = int32_t(SkinRecordBytes(bonesPerVertex));
    const uint64_t records = job.info.sourceOffset;
    const uint32_t skinName = skin.GetName();
    if (bonesPerVertex == 1)
        m_Api.SetVertexAttrib(kSkinIndicesLocation, skinName, kVertexAttribInteger, 1, kUInt32Format, recordStride,
                              records);
    else
    {
        // Within a record the weights come first and the indices after them: at byte 8 for two
        // influences, at byte 16 for four.
        m_Api.SetVertexAttrib(kSkinWeightsLocation, skinName, kVertexAttribFloat, bonesPerVertex, kFloatFormat,
                              recordStride, records);
        m_Api.SetVertexAttrib(kSkinIndicesLocation, skinName, kVertexAttribInteger, bonesPerVertex, kUInt32Format,
                              recordStride, records + uint64_t(bonesPerVertex) * 4u);
        used |= 1u << kSkinWeightsLocation;
    }
    used |= 1u << kSkinIndicesLocation;
    const int32_t maxAttributes = std::min(SkinCaps(m_Api).maxVertexAttributes, kMaxCachedVertexAttributes);
    // Arrays left on by other draws would still be fetched, perhaps from buffers too short for
    // this draw. Location 0 always carries the position, so the loop starts at 1.
    for (int32_t location = 1; location < maxAttributes; ++location)
        if (!(used & (1u << location)))
            m_Api.DisableVertexAttrib(location);
}

// Draws the queued jobs in order and empties the queue. A job whose buffers no longer resolve is
// skipped.
void TransformFeedbackSkinningGLES::Flush()
{
    if (m_Pending.empty())
        return;
    // Only the captured vertices are wanted, so no fragments are produced.
    m_Api.Enable(kCapRasterizerDiscard);
    for (const Job& job : m_Pending)
    {
        DataBufferGLES* source = GetDataBufferGLES(job.info.sourceBuffer);
        // Without a skin buffer of their own, the records are read from the source buffer, at
        // sourceOffset.
        DataBufferGLES* skin = job.info.skinBuffer ? GetDataBufferGLES(job.info.skinBuffer) : source;
        DataBufferGLES* destination = GetDataBufferGLES(job.info.destinationBuffer);
        if (!source || !skin || !destination)
            continue;
        m_Api.UseProgram(job.program->program);
        job.method->Bind(job.program->bonesLocation);
        SetUpInputs(job, *source, *skin);
        m_Api.BindTransformFeedbackBuffer(0, destination->GetName());
        // Drawn as points, each input vertex is captured exactly once and in order.
        m_Api.DrawTransformFeedback(kPrimitivePoints, int32_t(job.info.vertexCount));
        // The destination is released from the feedback binding at once, because a buffer still
        // bound there may not be read as vertex input by a following job.
        m_Api.BindTransformFeedbackBuffer(0, 0);
        job.method->AfterDraw();
        source->RecordUse();
        if (skin != source)
            skin->RecordUse();
        destination->MarkWritten();
    }
    m_Pending.clear();
    m_Api.Disable(kCapRasterizerDiscard);
    if (SkinCaps(m_Api).hasUniformBuffers)
        m_Api.BindUniformBuffer(0, 0);
    m_Api.UnbindBuffer(kBufferTargetArray);
}

// The queue is emptied first because its jobs point into m_Programs. Zeroing the fragment shader
// afterwards makes BuildFragmentShader compile it again on the next use.
void TransformFeedbackSkinningGLES::ReleasePrograms()
{
    m_Pending.clear();
    for (auto& entry : m_Programs)
        m_Api.DeleteProgram(entry.second.program);
    m_Programs.clear();
    m_Api.DeleteShader(m_FragmentShader);
    m_FragmentShader = 0;
}

#pragma once
// GLSL programs of the OpenGL ES device. One GLSL text holds every stage in "#ifdef VERTEX",
// "#ifdef FRAGMENT", ... blocks; what lies outside them is shared. Creation cuts the text into
// stages, patches them for the driver (precision, vendor defines), compiles them, binds the
// vertex inputs to fixed attribute locations (filling the program's ChannelAssignments), links,
// and reflects the linked program's uniforms into its GpuProgramParameters by property
// identifier. A program that cannot be built is left unsupported; nothing is thrown.
// Applying a program makes it current and sends the values of a values buffer (see
// GpuProgram.h), skipping single values whose bits equal what the program already holds.
//
// GLSL programs: CreateGlslGpuProgram builds a GlslGpuProgramGLES on the device's context from one
// text whose "#ifdef VERTEX", "FRAGMENT", "GEOMETRY", "DOMAIN" and "HULL" blocks are the stages
// (SplitGlslStages: the text outside every block goes in front of the vertex and fragment stages,
// and of the others when they hold more than two characters). ES fragment stages get a precision
// line after their leading "#" lines unless they declare one, Adreno stages a define; a vertex
// stage sampling textures where the GPU has no vertex textures is not compiled. Vertex inputs bind
// to fixed locations (_glesVertex/in_POSITION0 0, colour 1, normal 2, texture coordinates 0-7 at
// 3-10, the tangent at the first free slot) and fill the output's ChannelAssignments. Reflection
// (ReflectGLSLParameters) fills the output's GpuProgramParameters: uniform blocks (bound to their
// own index, registered with the device's ConstantBufferManagerGLES), values and 3x3/4x4 matrices
// under the engine's names (the fixed-function names map to the built-ins, "hlslcc_zcmp" is cut),
// arrays as a 0-component base entry plus one entry per element ("_Colors0" ...), samplers on
// consecutive units, images (random-write entries with their unit), and with compute storage
// blocks, each with the atomic counter named "<block>_counter" (its binding and offset) when there
// is one. A failure (compile, link, too many attributes, more samplers than units) leaves the
// program unsupported with its message; nothing throws.
//
// Binding and values: the device is threadable (IsThreadable): a shader pass hands it its programs
// with prepared values. SetShadersThreadable (arrays by ShaderStageGLES; the vertex stage's entry
// is read) makes the program current through DeviceStateGLES (which marks every matrix dirty) and
// applies a values buffer (ApplyGlslProgramGLES): matrices always, single values only when their
// bits differ from the program's uniform cache (integer kinds as converted integers),
// constant-buffer entries into the blocks' copies, textures through SetTextures.
// SetShaderPropertiesCopied re-applies the sheet's values for the current program.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"

class GLWrapperGLES;
class DeviceStateGLES;
class ConstantBufferManagerGLES;
class GfxDevice;

// Shader stages as programs and the device index them; 0 is unused.
enum ShaderStageGLES : int32_t
{
    kShaderStageVertex = 1,
    kShaderStageFragment = 2,
    kShaderStageGeometry = 3,
    kShaderStageHull = 4,
    kShaderStageDomain = 5,
    kShaderStageCountGLES = 6,
};

// The kind a single value uniform is sent as: floats, or integers converted from the floats.
enum UniformKindGLES : uint8_t
{
    kUniformFloat = 0,
    kUniformInt = 1,
    kUniformUInt = 2,
    kUniformBool = 3,
};

// The stage texts of a combined source: each block's text with the shared text in front (for
// the geometry and tessellation stages only when their block holds more than two characters),
// trimmed of blanks, line feeds and tabs at both ends.
struct GlslStageTextsGLES
{
    std::string vertex;
    std::string fragment;
    std::string geometry;
    std::string domain;
    std::string hull;
};
GlslStageTextsGLES SplitGlslStages(const std::string& source);
// Where text is inserted after a stage's leading preprocessor lines: past white space and every
// line that starts with "#".
size_t FindGlslInsertionPoint(const std::string& text);

// The location kinds that reflection found, one per uniform location outside blocks.
using UniformKindTableGLES = std::vector<uint8_t>;

// Reflects the linked program (current on the wrapper) into the parameters: uniform blocks,
// values and matrices (under the engine's built-in names where a fixed-function name maps to
// one), samplers (each given the next texture unit), images (random-write entries at their
// unit) and, with compute support, storage blocks with their "<block>_counter" atomic counters.
// kinds receives the value kind of every single value's location.
void ReflectGLSLParameters(GLWrapperGLES& api, uint32_t program, GpuProgramParameters& parameters,
                           UniformKindTableGLES& kinds);

class GlslGpuProgramGLES final : public GpuProgram
{
public:
    // Builds the program from the source on the wrapper's current context, filling the output's
    // parameters and channel assignments (made when absent). Each constant buffer is registered
    // with the device. An empty source builds nothing.
    GlslGpuProgramGLES(const std::string& source, GpuProgramOutput& output, GLWrapperGLES& api, GfxDevice& device);
    ~GlslGpuProgramGLES() override;
    GlslGpuProgramGLES(const GlslGpuProgramGLES&) = delete;
    GlslGpuProgramGLES& operator=(const GlslGpuProgramGLES&) = delete;

    // The device applies values through ApplyGlslProgramGLES.
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}

    uint32_t GetGLProgram() const { return m_Program; }
    // Whether a shader object of the stage (ShaderStageGLES) was compiled.
    bool HasStage(int32_t stage) const;
    bool HasGeometry() const { return m_HasGeometry; }
    bool HasHull() const { return m_HasHull; }
    bool HasDomain() const { return m_HasDomain; }
    // The topology the geometry stage consumes (GfxPrimitiveType).
    int32_t GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    int32_t GetPatchVertices() const { return m_PatchVertices; }

    // Stores the value's bits for the location and tells whether they differ from what the
    // program holds (a location outside the cache always differs).
    bool UpdateUniformCache(int32_t location, const float* values, int32_t components);
    UniformKindGLES GetUniformKind(int32_t location) const;

private:
    bool Build(const std::string& source, GpuProgramOutput& output, GfxDevice& device);
    bool CompileStages(const GlslStageTextsGLES& stages);
    void BindAttributes(const std::string& vertexText, ChannelAssignments& channels);
    bool ReadLinkedStageInfo();

    GLWrapperGLES& m_Api;
    std::string m_Name;
    // Four words per location, all bits set until a value is sent.
    std::vector<std::array<uint32_t, 4>> m_UniformCache;
    UniformKindTableGLES m_UniformKinds;
    std::array<uint32_t, kShaderStageCountGLES> m_Shaders = {};
    bool m_HasGeometry = false;
    bool m_HasHull = false;
    bool m_HasDomain = false;
    uint32_t m_Program = 0;
    int32_t m_GeometryInputTopology = 0;
    int32_t m_PatchVertices = 0;
};

// Makes the program current, sends the values buffer's value and matrix entries, writes the
// constant-buffer entries into their uniform blocks' copies and binds the texture list for the
// fragment stage; returns the position after the buffer list. A null buffer only binds.
const uint8_t* ApplyGlslProgramGLES(GlslGpuProgramGLES& program, const GpuProgramParameters& parameters,
                                    const uint8_t* values, DeviceStateGLES& state, GLWrapperGLES& api,
                                    ConstantBufferManagerGLES& constantBuffers, GfxDevice& device);

/*
 * Turns combined GLSL source into a linked GL program, records its parameters and later feeds it
 * values each time it is applied. Building runs in a fixed order: split the source into stages,
 * compile them, bind attribute locations, link, make the program current, then reflect its
 * uniforms into the parameter tables. The apply function walks a packed value buffer against those
 * same tables, so entry indices, sizes and end markers must agree with what reflection recorded.
 * The program's uniform cache and uniform kind table are filled during the build and consulted for
 * vector uploads outside uniform blocks.
 */
#include "Runtime/GfxDevice/GLES/GpuProgramGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The wrapper's compile stages of the program's stages.
constexpr int32_t kGlslCompileStage[kShaderStageCountGLES] = {-1, 0, 4, 3, 1, 2};

// The closing newline matters: the text is spliced in front of existing source, which has to begin
// on a line of its own.
constexpr const char* kAdrenoDefine = "#define KOLVI_ADRENO_ES3 1\n";
// Size of the stack buffers that receive names from GL, terminator included, so a name can have up
// to 1023 characters.
constexpr size_t kMaxGlslNameLength = 1024;
constexpr int32_t kMaxGlslArraySize = 99;
constexpr const char* kCompareSamplerPrefix = "hlslcc_zcmp";

// The fixed vertex inputs: two names each, their attribute location and the vertex channel word.
struct GlslAttributeSlot
{
    const char* names[2];
    int32_t location;
    const char* channel;
};
// The row index is the slot recorded in ChannelAssignments, while location is what GL sees. The
// unused fourth row shifts the two apart: up to slot 2 they are equal, after it location is slot -
// 1, so TexCoord is slot 4 at location 3. Inserting or removing rows changes the slots and breaks
// the slot - 1 used for tangents.
constexpr GlslAttributeSlot kGlslAttributeSlots[] = {
    {{"_glesVertex", "in_POSITION0"}, 0, "Vertex"},
    {{"_glesColor", "in_COLOR0"}, 1, "Color"},
    {{"_glesNormal", "in_NORMAL0"}, 2, "Normal"},
    {{"_gles_unused__", "_gles_unused__"}, -1, nullptr},
    {{"_glesMultiTexCoord0", "in_TEXCOORD0"}, 3, "TexCoord"},
    {{"_glesMultiTexCoord1", "in_TEXCOORD1"}, 4, "TexCoord1"},
    {{"_glesMultiTexCoord2", "in_TEXCOORD2"}, 5, "TexCoord2"},
    {{"_glesMultiTexCoord3", "in_TEXCOORD3"}, 6, "TexCoord3"},
    {{"_glesMultiTexCoord4", "in_TEXCOORD4"}, 7, "TexCoord4"},
    {{"_glesMultiTexCoord5", "in_TEXCOORD5"}, 8, "TexCoord5"},
    {{"_glesMultiTexCoord6", "in_TEXCOORD6"}, 9, "TexCoord6"},
    {{"_glesMultiTexCoord7", "in_TEXCOORD7"}, 10, "TexCoord7"},
};
// Slot 6 is the TexCoord2 row, so a tangent never takes the place of the first two texture
// coordinates.
constexpr int32_t kGlslFirstTangentSlot = 6;
constexpr int32_t kGlslLastTangentSlot = 26;

struct GlslNameMapping
{
    const char* glslName;
    const char* engineName;
};
constexpr GlslNameMapping kGlslFixedFunctionNames[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"_glesLightSource[0].diffuse", "kolvi_LightColor0"},
    {"_glesLightSource[1].diffuse", "kolvi_LightColor1"},
    {"_glesLightSource[2].diffuse", "kolvi_LightColor2"},
    {"_glesLightSource[3].diffuse", "kolvi_LightColor3"},
    {"_glesLightSource[0].position", "kolvi_LightPosition0"},
    {"_glesLightSource[1].position", "kolvi_LightPosition1"},
    {"_glesLightSource[2].position", "kolvi_LightPosition2"},
    {"_glesLightSource[3].position", "kolvi_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "kolvi_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "kolvi_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "kolvi_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "kolvi_SpotDirection3"},
    {"_glesLightSource[0].atten", "kolvi_LightAtten0"},
    {"_glesLightSource[1].atten", "kolvi_LightAtten1"},
    {"_glesLightSource[2].atten", "kolvi_LightAtten2"},
    {"_glesLightSource[3].atten", "kolvi_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

// Names are compared whole, so the order of the table rows has no influence. A name with the
// compare prefix loses just that prefix: hlslcc_zcmp_ShadowMap becomes _ShadowMap. Any other name
// is returned as it is, including a trailing [0].
std::string EngineNameOfUniform(const std::string& name)
{
    for (const GlslNameMapping& mapping : kGlslFixedFunctionNames)
        if (name == mapping.glslName)
            return mapping.engineName;
    if (name.rfind(kCompareSamplerPrefix, 0) == 0)
        return name.substr(std::strlen(kCompareSamplerPrefix));
    return name;
}

// Text made up of blanks alone becomes an empty string, which CompileStages takes as a missing
// stage. Otherwise both ends are cut: for two spaces, "a b" and a newline, first is 2, the last
// kept index is 4 and the length is 4 - 2 + 1 = 3.
std::string TrimGlslStage(const std::string& text)
{
    constexpr const char* kBlanks = " \n\t";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

size_t CountOccurrences(const std::string& text, const char* word)
{
    size_t count = 0;
    // The search resumes one character after the last hit, not after the whole word, so
    // overlapping hits count too. The word must not be empty.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// The shape of a uniform's GL type; columns 0 for a type the programs do not take.
struct GlslUniformShape
{
    UniformKindGLES kind = kUniformFloat;
    int32_t columns = 0;
    // Nonzero marks a matrix; for scalars and vectors it stays 0, and AddValueUniform chooses
    // between matrix and vector entries by it.
    int32_t matrixRows = 0;
    // Texture dimension of a sampler; 0 for none.
    int32_t textureDimension = 0;
};

// Samplers come back with columns 0 and a texture dimension, values with columns of at least 1 and
// dimension 0. A type that is not listed gets 0 for both, and ReflectGLSLParameters then adds no
// parameter for it.
GlslUniformShape ShapeOfGlslType(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT: return {kUniformFloat, 1};
    case GL_FLOAT_VEC2: return {kUniformFloat, 2};
    case GL_FLOAT_VEC3: return {kUniformFloat, 3};
    case GL_FLOAT_VEC4: return {kUniformFloat, 4};
    case GL_INT: return {kUniformInt, 1};
    case GL_INT_VEC2: return {kUniformInt, 2};
    case GL_INT_VEC3: return {kUniformInt, 3};
    case GL_INT_VEC4: return {kUniformInt, 4};
    case GL_UNSIGNED_INT: return {kUniformUInt, 1};
    case GL_UNSIGNED_INT_VEC2: return {kUniformUInt, 2};
    case GL_UNSIGNED_INT_VEC3: return {kUniformUInt, 3};
    case GL_UNSIGNED_INT_VEC4: return {kUniformUInt, 4};
    case GL_BOOL: return {kUniformBool, 1};
    case GL_BOOL_VEC2: return {kUniformBool, 2};
    case GL_BOOL_VEC3: return {kUniformBool, 3};
    case GL_BOOL_VEC4: return {kUniformBool, 4};
    case GL_FLOAT_MAT3: return {kUniformFloat, 3, 3};
    case GL_FLOAT_MAT4: return {kUniformFloat, 4, 4};
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D: return {kUniformInt, 0, 0, 2};
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D: return {kUniformInt, 0, 0, 3};
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE: return {kUniformInt, 0, 0, 4};
    default: return {};
    }
}

// Image types have no entry in ShapeOfGlslType, so the caller has to ask here first or the uniform
// would be passed over.
bool IsGlslImageType(GLenum type)
{
    switch (type)
    {
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: return true;
    default: return false;
    }
}

// Grows the table on demand and fills the gap with float, the same answer GetUniformKind gives
// beyond the end. Recording an int at location 5 in an empty table makes six entries, of which 0
// to 4 are float. Negative locations, which GL reports for uniforms it cannot place, are ignored.
void RecordUniformKind(UniformKindTableGLES& kinds, int32_t location, UniformKindGLES kind)
{
    if (location < 0)
        return;
    if (kinds.size() <= size_t(location))
        kinds.resize(size_t(location) + 1, kUniformFloat);
    kinds[size_t(location)] = kind;
}

// Where a uniform lives: a location of the default block, or an offset in a uniform block.
struct GlslUniformPlace
{
    int32_t location = -1;
    // Stays -1 for the default block. When it is 0 or more, location holds a byte offset and must
    // not be passed to glUniform calls.
    int32_t block = -1;
};

GlslUniformPlace PlaceOfUniform(GLWrapperGLES& api, uint32_t program, GLuint index, const char* name)
{
    GlslUniformPlace place;
    place.location = api.gl.glGetUniformLocation(program, name);
    // GL gives no location to members of a uniform block, so -1 leads to a second query for the
    // byte offset and block index. Without uniform buffer support the place stays at -1 for both.
    if (place.location == -1 && api.GetCaps().gles.hasUniformBuffers)
    {
        GLint offset = -1, block = -1;
        api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        place.location = offset;
        place.block = block;
    }
    return place;
}

void ReflectUniformBlocks(GLWrapperGLES& api, uint32_t program, GpuProgramParameters& parameters)
{
    GLint blocks = 0;
    api.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint block = 0; block < blocks; ++block)
    {
        char name[kMaxGlslNameLength] = {};
        api.gl.glGetActiveUniformBlockName(program, GLuint(block), GLsizei(sizeof(name)), nullptr, name);
        GLint size = 0;
        api.gl.glGetActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        parameters.AddConstantBuffer(name, size);
        // Block n is tied to binding point n, so the block index doubles as the binding number.
        api.gl.glUniformBlockBinding(program, GLuint(block), GLuint(block));
    }
}

// An atomic counter named after the storage block it counts for ("<block>_counter").
struct GlslBufferCounter
{
    std::string block;
    int32_t binding = -1;
    int32_t offset = 0;
};
using GlslBufferCountersGLES = std::vector<GlslBufferCounter>;

constexpr const char kGlslCounterSuffix[] = "_counter";

// Counters whose name lacks the suffix are ignored, as is a name that consists of the suffix
// alone, since no block name would remain. For Particles_counter the remembered block is
// Particles.
void RememberBufferCounter(GLWrapperGLES& api, uint32_t program, GLuint index, const std::string& name,
                           GlslBufferCountersGLES& counters)
{
    const size_t suffix = sizeof(kGlslCounterSuffix) - 1;
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kGlslCounterSuffix) != 0)
        return;
    // The binding takes two queries: the uniform yields the index of its atomic counter buffer and
    // its offset there, and that buffer then yields the binding point. An index below 0 means
    // there is no such buffer to ask.
    const GLenum properties[] = {GL_ATOMIC_COUNTER_BUFFER_INDEX, GL_OFFSET};
    GLint values[] = {-1, 0};
    api.gl.glGetProgramResourceiv(program, GL_UNIFORM, index, 2, properties, 2, nullptr, values);
    const GLint buffer = values[0], offset = values[1];
    if (buffer < 0)
        return;
    const GLenum property = GL_BUFFER_BINDING;
    GLint binding = -1;
    api.gl.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, GLuint(buffer), 1, &property, 1, nullptr,
                                  &binding);
    counters.push_back({name.substr(0, name.size() - suffix), binding, offset});
}

// Each storage block at its binding with the counter of its name (binding and offset, or -1
// and 0), then a buffer entry without binding for each counter no block took.
void ReflectStorageBlocks(GLWrapperGLES& api, uint32_t program, GpuProgramParameters& parameters,
                          GlslBufferCountersGLES& counters)
{
    GLint blocks = 0;
    api.gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint block = 0; block < blocks; ++block)
    {
        char name[kMaxGlslNameLength] = {};
        api.gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(block), GLsizei(sizeof(name)),
                                        nullptr, name);
        const GLenum property = GL_BUFFER_BINDING;
        GLint binding = -1;
        api.gl.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, GLuint(block), 1, &property, 1, nullptr,
                                      &binding);
        const auto counter = std::find_if(counters.begin(), counters.end(),
                                          [&name](const GlslBufferCounter& c) { return c.block == name; });
        if (counter == counters.end())
        {
            parameters.AddBufferParam(binding, name, nullptr, -1, 0);
            continue;
        }
        // The counter has to be read before the erase below, which invalidates the iterator.
        // Erasing it keeps the final loop to counters that matched no block, so none is reported
        // twice.
        parameters.AddBufferParam(binding, name, nullptr, counter->binding, counter->offset);
        counters.erase(counter);
    }
    for (const GlslBufferCounter& counter : counters)
        parameters.AddBufferParam(-1, counter.block.c_str(), nullptr, counter.binding, counter.offset);
}

// One reflected value or matrix uniform, possibly an array.
void AddValueUniform(GLWrapperGLES& api, uint32_t program, GpuProgramParameters& parameters,
                     UniformKindTableGLES& kinds, const std::string& glslName, const std::string& name,
                     int32_t arraySize, const GlslUniformShape& shape, const GlslUniformPlace& place)
{
    bool isArray = false;
    IsArrayParameterName(name.c_str(), name.size(), arraySize, isArray);
    // Longer arrays are logged and cut to 99, so the elements entered run from 0 to 98.
    if (arraySize > kMaxGlslArraySize)
    {
        KV_LOG_ERROR("GLSL: array sizes larger than 99 not supported");
        arraySize = kMaxGlslArraySize;
    }
    // Three characters are the length of the [0] that GL appends to array names. The GLSL name is
    // cut separately because the engine name can differ from it, and location queries need the
    // GLSL one.
    const std::string base = isArray ? name.substr(0, name.size() - 3) : name;
    const std::string glslBase = isArray ? glslName.substr(0, glslName.size() - 3) : glslName;
    auto addOne = [&](const std::string& entryName, const GlslUniformPlace& at, int32_t columns, int32_t entrySize) {
        if (shape.matrixRows)
            parameters.AddMatrixParam(at.location, entrySize, entryName.c_str(), shape.matrixRows, shape.columns,
                                      at.block, nullptr);
        else
            parameters.AddVectorParam(at.location, entrySize, columns, entryName.c_str(), at.block, nullptr);
        // Kinds are indexed by GL location, so block members, whose location is a byte offset,
        // would overwrite unrelated entries. Matrices are left out because their upload does not
        // look at the kind.
        if (at.block < 0 && !shape.matrixRows)
            RecordUniformKind(kinds, at.location, shape.kind);
    };
    if (arraySize <= 1)
    {
        // An array of one element gets no whole-array entry, but its name still carries the index:
        // _Colors[0] becomes _Colors0.
        addOne(isArray ? base + "0" : name, place, shape.columns, 1);
        return;
    }
    // Columns of 0 mark the whole-array entry. SendValueUniform and BlockBytesOf both treat it as
    // having nothing to write, so the data itself travels through the element entries.
    if (!shape.matrixRows)
        addOne(base, place, 0, arraySize);
    for (int32_t element = 0; element < arraySize; ++element)
    {
        GlslUniformPlace at = place;
        // In the default block each element is asked for by name, for instance _Colors[2], instead
        // of counting up from the location of the first.
        if (place.block < 0)
            at.location =
                api.gl.glGetUniformLocation(program, (glslBase + "[" + std::to_string(element) + "]").c_str());
        else
            at.location = place.location + 16 * element;
        addOne(base + std::to_string(element), at, shape.columns, 1);
    }
}
}  // namespace

// Each extraction works on the text left by the one before, so what remains after the fifth is the
// common part that gets prepended to the stages. The chain must stay unbroken: feeding a call the
// full source again would bring earlier blocks back into the common text.
GlslStageTextsGLES SplitGlslStages(const std::string& source)
{
    GlslStageTextsGLES stages;
    std::string afterVertex, afterFragment, afterGeometry, afterDomain, common;
    stages.vertex = ExtractDefineBlock("VERTEX", source, &afterVertex);
    stages.fragment = ExtractDefineBlock("FRAGMENT", afterVertex, &afterFragment);
    stages.geometry = ExtractDefineBlock("GEOMETRY", afterFragment, &afterGeometry);
    stages.domain = ExtractDefineBlock("DOMAIN", afterGeometry, &afterDomain);
    stages.hull = ExtractDefineBlock("HULL", afterDomain, &common);
    stages.vertex = TrimGlslStage(common + stages.vertex);
    stages.fragment = TrimGlslStage(common + stages.fragment);
    // A block of at most two characters counts as empty and is not given the common text.
    // Otherwise a program without a geometry block would get a geometry stage made of common code
    // alone. A lone newline, for example, is trimmed to an empty string and the stage is skipped.
    for (std::string* optional : {&stages.geometry, &stages.domain, &stages.hull})
        *optional = TrimGlslStage(optional->size() > 2 ? common + *optional : *optional);
    return stages;
}

// Skips blanks and leading lines that start with #, because GLSL requires #version to come before
// other code. For "#version 300 es" followed by a newline and a declaration, the line ends at 15
// and the result is 16. A comment counts as code and ends the scan; text with directives alone
// yields its full size.
size_t FindGlslInsertionPoint(const std::string& text)
{
    size_t at = 0;
    while (at < text.size())
    {
        if (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')
            ++at;
        else if (text[at] == '#')
            at = std::min(text.find_first_of("\n\r", at), text.size());
        else
            break;
    }
    return at;
}

// The program must be linked and current when this runs: the queries need link results, and the
// glUniform1i calls write to whichever program is in use. Uniforms are visited in GL's index
// order, which also decides the texture units.
void ReflectGLSLParameters(GLWrapperGLES& api, uint32_t program, GpuProgramParameters& parameters,
                           UniformKindTableGLES& kinds)
{
    // Matrices are told apart from per-object built-ins by name.
    InitializeBuiltinShaderParamNames();
    const GraphicsCapsGLES& gles = api.GetCaps().gles;
    // Blocks are entered in index order before any uniform, since block members refer to their
    // buffer by that index.
    if (gles.hasUniformBuffers)
        ReflectUniformBlocks(api, program, parameters);
    GLint uniforms = 0;
    api.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    int32_t textureUnits = 0;
    const bool compute = api.GetCaps().hasComputeShaders;
    GlslBufferCountersGLES counters;
    for (GLint index = 0; index < uniforms; ++index)
    {
        char rawName[kMaxGlslNameLength] = {};
        GLint arraySize = 0;
        GLenum type = 0;
        api.gl.glGetActiveUniform(program, GLuint(index), GLsizei(sizeof(rawName)), nullptr, &arraySize, &type,
                                  rawName);
        const std::string glslName = rawName;
        // GLSL's own built-in uniforms are not set by the engine and get no parameter.
        if (glslName.rfind("gl_", 0) == 0)
            continue;
        const std::string name = EngineNameOfUniform(glslName);
        const GlslUniformPlace place = PlaceOfUniform(api, program, GLuint(index), rawName);
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            // Counters are only collected here; ReflectStorageBlocks pairs them with their blocks
            // once all uniforms have been seen. Without compute support they are dropped.
            if (compute)
                RememberBufferCounter(api, program, GLuint(index), name, counters);
            continue;
        }
        if (IsGlslImageType(type))
        {
            // The image unit is read back instead of assigned, because GLES fixes it through the
            // binding qualifier in the shader and does not let glUniform1i change it.
            GLint unit = 0;
            api.gl.glGetUniformiv(program, place.location, &unit);
            parameters.AddRandomWriteParam(unit, name.c_str(), nullptr);
            continue;
        }
        const GlslUniformShape shape = ShapeOfGlslType(type);
        if (shape.textureDimension)
        {
            // Units are handed out from 0 in the order the samplers appear and written into the
            // program once. The parameter records the same number, so the two must change
            // together.
            api.gl.glUniform1i(place.location, textureUnits);
            parameters.AddTextureParam(textureUnits, -1, name.c_str(), shape.textureDimension, nullptr);
            ++textureUnits;
        }
        else if (shape.columns)
            AddValueUniform(api, program, parameters, kinds, glslName, name, arraySize, shape, place);
    }
    if (compute)
        ReflectStorageBlocks(api, program, parameters, counters);
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, GpuProgramOutput& output, GLWrapperGLES& api,
                                       GfxDevice& device)
    : m_Api(api), m_Name(output.shaderName.empty() ? "<unknown>" : output.shaderName)
{
    // Starts out as unsupported so that every early return below leaves the program marked that
    // way; the flag is cleared only at the very end.
    m_NotSupported = true;
    // Both output objects are created before the first return, so they exist even when the source
    // is empty or the build fails. Objects supplied by the caller are kept and added to.
    if (!output.parameters)
        output.parameters = std::make_unique<GpuProgramParameters>();
    if (!output.channels)
        output.channels = std::make_unique<ChannelAssignments>();
    if (source.empty())
        return;
    if (!Build(source, output, device))
    {
        ConsolePrint("Note: Creation of internal variant of shader '%s' failed.\n", m_Name.c_str());
        return;
    }
    // The number of textures is known only after reflection, so this test has to follow Build. The
    // linked program is kept until the destructor.
    if (int32_t(output.parameters->GetTextures().size()) > api.GetCaps().maxTextureImageUnits)
    {
        ConsolePrint("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     m_Name.c_str());
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (uint32_t& shader : m_Shaders)
        m_Api.DeleteShader(shader);
    m_Api.DeleteProgram(m_Program);
}

// Stage 0 has no entry in the compile table and never counts. For the others, both 0 and kGLNoName
// in the slot mean that the stage is absent.
bool GlslGpuProgramGLES::HasStage(int32_t stage) const
{
    return stage > 0 && stage < kShaderStageCountGLES && m_Shaders[size_t(stage)] != 0 &&
           m_Shaders[size_t(stage)] != kGLNoName;
}

// Fills the shader slots for the stages that have text and that the device can run; the other
// slots are not touched. Returns false if any submitted shader fails its check.
bool GlslGpuProgramGLES::CompileStages(const GlslStageTextsGLES& stages)
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    const bool adreno = caps.gles.isAdreno;
    auto compile = [this](int32_t stage, const std::string& text) {
        m_Shaders[size_t(stage)] = m_Api.CompileShader(kGlslCompileStage[stage], text.c_str());
    };
    // Takes the text by value, so the stage texts held by Build, which BindAttributes searches
    // later, stay unmodified.
    auto withDefine = [](std::string text, const char* line) {
        text.insert(FindGlslInsertionPoint(text), line);
        return text;
    };
    if (!stages.vertex.empty())
    {
        if (!caps.gles.hasVertexTextures && (Contains(stages.vertex, "texture2D") || Contains(stages.vertex, "tex2D")))
            KV_LOG_ERROR("GLES20: vprog textures are used, but not supported.\n");
        else
            compile(kShaderStageVertex, adreno ? withDefine(stages.vertex, kAdrenoDefine) : stages.vertex);
    }
    if (!stages.fragment.empty())
    {
        std::string fragment = stages.fragment;
        if (IsGLESLevel(m_Api.GetLevel()))
        {
            // GLES fragment shaders have no default precision for float, so one is added unless
            // the text already states it. High precision is chosen where the device offers it in
            // fragment shaders.
            if (!Contains(fragment, "precision highp float") && !Contains(fragment, "precision mediump float"))
                fragment = withDefine(fragment, caps.gles.hasFragmentHighPrecision ? "precision highp float;\n"
                                                                                   : "precision mediump float;\n");
            // Inserted after the precision line was added, yet it ends up above it: the insertion
            // point skips directives and stops at the precision statement.
            if (adreno)
                fragment = withDefine(fragment, kAdrenoDefine);
        }
        compile(kShaderStageFragment, fragment);
    }
    if (!stages.geometry.empty() && caps.gles.hasGeometryShaders)
        compile(kShaderStageGeometry, stages.geometry);
    // Where tessellation is missing, the hull and domain texts are ignored, and HasStage later
    // reports both stages as absent.
    if (caps.gles.hasTessellation)
    {
        if (!stages.hull.empty())
            compile(kShaderStageHull, stages.hull);
        if (!stages.domain.empty())
            compile(kShaderStageDomain, stages.domain);
    }
    bool compiled = true;
    // Runs after all stages have been submitted and does not stop at the first failure, so every
    // shader that was created gets its check.
    for (uint32_t& shader : m_Shaders)
        if (shader != 0 && !m_Api.CheckShaderCompile(shader))
            compiled = false;
    return compiled;
}

// Has to run between creating and linking the program, because GL applies glBindAttribLocation at
// the next link. Inputs are found by searching the vertex text for known names, not by asking GL,
// which knows the active attributes only after linking.
void GlslGpuProgramGLES::BindAttributes(const std::string& vertexText, ChannelAssignments& channels)
{
    const int32_t maxAttributes = m_Api.GetCaps().gles.maxVertexAttributes;
    for (int32_t slot = 0; slot < int32_t(std::size(kGlslAttributeSlots)); ++slot)
    {
        const GlslAttributeSlot& entry = kGlslAttributeSlots[slot];
        if (entry.location < 0)
            continue;
        for (const char* name : entry.names)
        {
            if (!Contains(vertexText, name))
                continue;
            // Locations rise along the table, so once one is too high no later row would fit
            // either. With a limit of 8, locations 0 to 7 are usable and TexCoord5 at location 8
            // is the first to be refused.
            if (entry.location >= maxAttributes)
            {
                KV_LOG_ERROR("Shader uses too many vertex attributes for this platform");
                return;
            }
            m_Api.gl.glBindAttribLocation(m_Program, GLuint(entry.location), name);
            // The GL location is bound even if the semantic has no vertex channel; only the
            // channel assignment is then left out. Note that Bind takes the slot, not the
            // location.
            const int32_t channel = GetVertexChannelBySemantic(entry.channel);
            if (channel >= 0)
                channels.Bind(channel, slot);
        }
    }
    // This input takes over slot 0 and location 0, the place of the ordinary position. At least
    // two occurrences are required, as with a declaration and a use.
    if (CountOccurrences(vertexText, "INTERNALTESSPOS") >= 2)
    {
        channels.Bind(kVertexChannelPosition, 0);
        m_Api.gl.glBindAttribLocation(
            m_Program, 0, Contains(vertexText, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
    }
    // Tangents have no row of their own and take the first free slot from 6 on. If TexCoord2
    // already holds slot 6, the tangent goes to slot 7 and thus location 6. This must follow the
    // loop over the fixed inputs, since only then is it known which slots are free.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        for (int32_t slot = kGlslFirstTangentSlot; slot <= kGlslLastTangentSlot; ++slot)
        {
            if (channels.channels[slot] != -1)
                continue;
            channels.Bind(kVertexChannelTangent, slot);
            m_Api.gl.glBindAttribLocation(m_Program, GLuint(slot - 1),
                                          Contains(vertexText, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
            break;
        }
    }
}

// Valid only after a successful link and after the stage flags are set, since GL refuses these
// queries for an unlinked program or a missing stage.
bool GlslGpuProgramGLES::ReadLinkedStageInfo()
{
    if (m_HasHull)
    {
        GLint vertices = 0;
        m_Api.gl.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
        m_PatchVertices = vertices;
    }
    if (!m_HasGeometry)
        return true;
    GLint input = 0;
    m_Api.gl.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &input);
    switch (input)
    {
    case GL_POINTS: m_GeometryInputTopology = kPrimitivePoints; return true;
    case GL_LINES: m_GeometryInputTopology = kPrimitiveLines; return true;
    case GL_LINE_STRIP: m_GeometryInputTopology = kPrimitiveLineStrip; return true;
    case GL_TRIANGLES: m_GeometryInputTopology = kPrimitiveTriangles; return true;
    case GL_TRIANGLE_STRIP: m_GeometryInputTopology = kPrimitiveTriangleStrip; return true;
    // Adjacency inputs, among others, end up here. The program is deleted and its name cleared, so
    // that the destructor does not pass on a name that GL may have given out again.
    default:
        KV_LOG_ERROR("GLSL shader program has a geometry shader with unsupported primitive input type");
        m_Api.DeleteProgram(m_Program);
        m_Program = 0;
        return false;
    }
}

// Returns false at the first step that fails; shaders created up to then stay in m_Shaders for the
// destructor.
bool GlslGpuProgramGLES::Build(const std::string& source, GpuProgramOutput& output, GfxDevice& device)
{
    const GlslStageTextsGLES stages = SplitGlslStages(source);
    if (!CompileStages(stages))
        return false;
    m_Program = m_Api.CreateProgram(m_Shaders[kShaderStageVertex], m_Shaders[kShaderStageHull],
                                    m_Shaders[kShaderStageDomain], m_Shaders[kShaderStageGeometry],
                                    m_Shaders[kShaderStageFragment]);
    BindAttributes(stages.vertex, *output.channels);
    m_Api.LinkProgram(m_Program);
    if (!m_Api.CheckProgramLink(m_Program))
    {
        m_Program = 0;
        return false;
    }
    m_HasHull = HasStage(kShaderStageHull);
    m_HasDomain = HasStage(kShaderStageDomain);
    m_HasGeometry = HasStage(kShaderStageGeometry);
    if (!ReadLinkedStageInfo())
        return false;

    // Needed before reflection, which assigns sampler units with glUniform1i and so writes to the
    // current program.
    m_Api.UseProgram(m_Program, m_HasHull);
    GpuProgramParameters& parameters = *output.parameters;
    ReflectGLSLParameters(m_Api, m_Program, parameters, m_UniformKinds);
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        device.RegisterConstantBuffer(buffer.name, buffer.size);
    parameters.MakeReady();
    int32_t highestLocation = -1;
    // Matrices and whole-array entries do not go through the cache; array elements count through
    // their own entries. A highest location of 7 gives 8 cache rows, and -1 gives an empty cache.
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValues())
        if (!value.isMatrix && value.arraySize <= 1)
            highestLocation = std::max(highestLocation, value.registerIndex);
    // All bits set is a NaN pattern that ordinary values do not have, so the first upload to each
    // location goes through.
    m_UniformCache.assign(size_t(highestLocation + 1), {~0u, ~0u, ~0u, ~0u});
    return true;
}

// Returns true when the value has to be sent. This relies on GL keeping uniform values with the
// program object while other programs are in use. Locations outside the cache are always sent, and
// components must be 1 to 4, as a row holds four words.
bool GlslGpuProgramGLES::UpdateUniformCache(int32_t location, const float* values, int32_t components)
{
    if (location < 0 || size_t(location) >= m_UniformCache.size())
        return true;
    std::array<uint32_t, 4>& cached = m_UniformCache[size_t(location)];
    // Starting from the cached row leaves the unused components equal, so only the ones being
    // written can make a difference. Comparing bits instead of floats means 0.0 and -0.0 differ,
    // while an unchanged NaN counts as equal.
    std::array<uint32_t, 4> bits = cached;
    std::memcpy(bits.data(), values, sizeof(float) * size_t(components));
    if (bits == cached)
        return false;
    cached = bits;
    return true;
}

// Float is the answer for a location without a record, so such a uniform is uploaded unconverted.
UniformKindGLES GlslGpuProgramGLES::GetUniformKind(int32_t location) const
{
    if (location < 0 || size_t(location) >= m_UniformKinds.size())
        return kUniformFloat;
    return UniformKindGLES(m_UniformKinds[size_t(location)]);
}

namespace
{
template <class T>
T ReadValue(const uint8_t*& cursor)
{
    // Copying through memcpy keeps the read valid at any alignment. The cursor is taken by
    // reference and moves on by the size of the value.
    T value;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    return value;
}

// Size of an entry in the value buffer, not in GL: vectors always take four floats there, however
// many columns they use. A two-column vector therefore advances the cursor by 16 bytes, although
// only 8 are uploaded.
size_t ValueBytesOf(const GpuProgramParameters::ValueParameter& entry)
{
    return entry.isMatrix || entry.count > 1 ? 64 : 16;
}

void SendValueUniform(GLWrapperGLES& api, GlslGpuProgramGLES& program,
                      const GpuProgramParameters::ValueParameter& entry, const float* floats)
{
    if (entry.isMatrix)
    {
        if (entry.rows == 3)
        {
            // The buffer stores a 3 x 3 matrix as columns of four floats, whereas GL wants nine
            // packed ones, so elements 3 and 7 are left out.
            const float upperLeft[9] = {floats[0], floats[1], floats[2], floats[4], floats[5],
                                        floats[6], floats[8], floats[9], floats[10]};
            api.gl.glUniformMatrix3fv(entry.registerIndex, 1, GL_FALSE, upperLeft);
        }
        else
            api.gl.glUniformMatrix4fv(entry.registerIndex, 1, GL_FALSE, floats);
        return;
    }
    const int32_t components = entry.columns;
    // The range test must come first: UpdateUniformCache copies that many floats into a row of
    // four, and the setter tables below are indexed with components - 1. Whole-array entries, with
    // 0 columns, leave here.
    if (components < 1 || components > 4 || !program.UpdateUniformCache(entry.registerIndex, floats, components))
        return;
    if (program.GetUniformKind(entry.registerIndex) == kUniformFloat)
    {
        using FloatSetter = void (*)(GLint, GLsizei, const GLfloat*);
        const FloatSetter setters[] = {api.gl.glUniform1fv, api.gl.glUniform2fv, api.gl.glUniform3fv,
                                       api.gl.glUniform4fv};
        setters[components - 1](entry.registerIndex, 1, floats);
        return;
    }
    GLint integers[4] = {};
    // The value buffer carries integers as floats; the cast drops any fraction, so 3.0 becomes 3
    // and -1.5 becomes -1.
    for (int32_t i = 0; i < components; ++i)
        integers[i] = GLint(floats[i]);
    using IntSetter = void (*)(GLint, GLsizei, const GLint*);
    const IntSetter setters[] = {api.gl.glUniform1iv, api.gl.glUniform2iv, api.gl.glUniform3iv, api.gl.glUniform4iv};
    setters[components - 1](entry.registerIndex, 1, integers);
}

// Bytes a constant-buffer entry occupies in its block: a vector its columns, a 3 x 3 matrix
// three columns of four floats, any other matrix all sixteen.
int32_t BlockBytesOf(const GpuProgramParameters::ValueParameter& entry)
{
    // A three-column vector writes 12 bytes and leaves the fourth float of its 16-byte slot alone,
    // where another member may be packed. The clamp at 0 also covers whole-array entries.
    if (!entry.isMatrix)
        return 4 * std::max<int32_t>(entry.columns, 0);
    return entry.rows == 3 ? 48 : 64;
}
}  // namespace

// Reads the buffer in a fixed order: plain values, one list per constant buffer, texture bindings,
// buffer entries. The value lists hold an index followed by its data and finish with
// kGpuProgramValuesEnd. Returns the position after the last end marker, or null if there are no
// values or an index does not fit the tables. What was applied before such a stop stays applied.
const uint8_t* ApplyGlslProgramGLES(GlslGpuProgramGLES& program, const GpuProgramParameters& parameters,
                                    const uint8_t* values, DeviceStateGLES& state, GLWrapperGLES& api,
                                    ConstantBufferManagerGLES& constantBuffers, GfxDevice& device)
{
    // Binding comes first because the glUniform calls below act on the current program; it also
    // takes place when there are no values to apply.
    state.BindProgram(program.GetGLProgram(), program.HasHull(), program.GetPatchVertices());
    if (!values)
        return nullptr;
    const uint8_t* cursor = values;
    const std::vector<GpuProgramParameters::ValueParameter>& table = parameters.GetValues();
    for (int32_t index = ReadValue<int32_t>(cursor); index != kGpuProgramValuesEnd;
         index = ReadValue<int32_t>(cursor))
    {
        // A buffer written for other parameters ends where it stops matching them.
        if (index < 0 || size_t(index) >= table.size())
            return nullptr;
        const GpuProgramParameters::ValueParameter& entry = table[size_t(index)];
        // Sixteen floats match the largest size ValueBytesOf returns, 64 bytes.
        float floats[16];
        std::memcpy(floats, cursor, ValueBytesOf(entry));
        cursor += ValueBytesOf(entry);
        SendValueUniform(api, program, entry, floats);
    }
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = parameters.GetConstantBuffers();
    for (size_t block = 0; block < buffers.size(); ++block)
    {
        // A buffer that is not found still has its list read to the end, as the next list begins
        // right behind it; only the update is skipped.
        const uint32_t entryOfBlock =
            constantBuffers.Find(uint32_t(buffers[block].name), int32_t(block), buffers[block].size);
        for (int32_t index = ReadValue<int32_t>(cursor); index != kGpuProgramValuesEnd;
             index = ReadValue<int32_t>(cursor))
        {
            if (index < 0 || size_t(index) >= buffers[block].values.size())
                return nullptr;
            const GpuProgramParameters::ValueParameter& entry = buffers[block].values[size_t(index)];
            // For block members registerIndex is the byte offset found during reflection. The
            // update takes just the bytes the member occupies, while the cursor moves by the full
            // size stored in the buffer.
            if (entryOfBlock != ConstantBufferManagerGLES::kNotFound)
                constantBuffers.Update(entryOfBlock, entry.registerIndex, cursor, BlockBytesOf(entry));
            cursor += ValueBytesOf(entry);
        }
    }
    cursor = ApplyTextureBindings(cursor, device, kShaderStageFragment);
    // Buffer entries: compute buffers are bound by the compute path; walk past them.
    while (ReadValue<int32_t>(cursor) != kGpuProgramValuesEnd)
        cursor += sizeof(int32_t);
    return cursor;
}

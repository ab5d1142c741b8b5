/*
 * Picks and creates the GPU program for a shader's program type, gathers the parameters such a
 * program reads, and cuts #ifdef blocks out of shader text. Parameter names become integer
 * identifiers through ResolveShaderPropertyName, and those identifiers are what the parameter
 * tables and property lists hold. A constant buffer has to be added before the values that go into
 * it, because they refer to it by the returned index. Adding a value marks the tables stale;
 * MakeReady then sorts them and rebuilds the combined name list.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
ShaderPropertyNameResolver s_PropertyNameResolver = nullptr;

// The top two bits of an identifier give its kind: 01 a built-in vector, 10 a matrix, 11 a
// texture, 00 any other property. The rest is the index, so matrix 3 is 0x80000003, which is
// negative as a signed number.
constexpr int32_t kBuiltinVectorKind = 0x40000000;
constexpr uint32_t kBuiltinMatrixKind = 0x80000000u;
constexpr uint32_t kBuiltinTextureKind = 0xC0000000u;
constexpr uint32_t kPropertyKindMask = 0xC0000000u;
// Stands in the name list's table field for values outside any constant buffer; other entries
// carry their buffer's index there.
constexpr uint64_t kValueTableNumber = 0xFFFF;

bool IsOpenGLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// The API levels at which each GLSL program type (2 to 8) is built.
bool GlslLevelFits(int32_t programType, int32_t glLevel)
{
    struct LevelRange
    {
        int32_t lowest, highest;
    };
    constexpr LevelRange kRanges[] = {{4, 4}, {3, 4}, {2, 4}, {1, 4}, {6, 13}, {9, 13}, {11, 13}};
    // The table is indexed without a check, so callers must pass only types 2 to 8. Type 6 reads
    // the fifth row and fits levels 6 to 13.
    const LevelRange& range = kRanges[programType - 2];
    return glLevel >= range.lowest && glLevel <= range.highest;
}

bool IsListedProperty(int32_t identifier)
{
    // -1, the unresolved name, has both kind bits set and would pass for a built-in texture, so it
    // is tested on its own.
    return identifier == -1 || (uint32_t(identifier) & kPropertyKindMask) == 0;
}

void AddToPropertyList(std::vector<int32_t>* properties, int32_t identifier)
{
    if (!properties || !IsListedProperty(identifier))
        return;
    // Keeps the list sorted and free of duplicates, provided it arrives sorted: adding 5 to {3, 9}
    // gives {3, 5, 9}, and adding 9 again changes nothing.
    const auto at = std::lower_bound(properties->begin(), properties->end(), identifier);
    if (at == properties->end() || *at != identifier)
        properties->insert(at, identifier);
}

void SortByName(std::vector<GpuProgramParameters::ValueParameter>& values)
{
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
}

void AppendNames(std::vector<uint64_t>& list, const std::vector<GpuProgramParameters::ValueParameter>& values,
                 uint64_t table)
{
    // Packs the name into the low 32 bits, the table into the next 16 and the position into the
    // top 16: name 5, table 1, position 2 gives 0x0002000100000005. The cast to uint32_t keeps a
    // negative name from spreading its sign over the upper fields. Positions are only right once
    // the values are sorted.
    for (size_t i = 0; i < values.size(); ++i)
        list.push_back(uint64_t(uint32_t(values[i].name)) | table << 32 | uint64_t(i) << 48);
}
}  // namespace

GpuProgramOutput::GpuProgramOutput() = default;
GpuProgramOutput::~GpuProgramOutput() = default;

GpuProgramKind ChooseGpuProgramKind(int32_t programType, int32_t renderer, int32_t glLevel, bool es3Compatible,
                                    bool es31Compatible)
{
    if (programType >= 2 && programType <= 8)
    {
        if (!IsOpenGLRenderer(renderer))
            return GpuProgramKind::None;
        if (GlslLevelFits(programType, glLevel))
            return GpuProgramKind::Glsl;
        // A GLSL type outside its level range can still be used through a compatibility flag:
        // types 2 and 3 need the ES 3.1 one, type 4 the ES 3 one. At level 11, type 4 is accepted
        // only if es3Compatible is set; types 5 to 8 have no such way in.
        const bool compatible = programType <= 3 ? es31Compatible : programType == 4 && es3Compatible;
        return compatible ? GpuProgramKind::Glsl : GpuProgramKind::None;
    }
    if (programType == 23 || programType == 24)
        return renderer == kGfxRendererMetal ? GpuProgramKind::Metal : GpuProgramKind::None;
    if (programType == 1 || (programType >= 9 && programType <= 22))
        return GpuProgramKind::None;
    return GpuProgramKind::Unrecognised;
}

// Returns null without a device and for each kind except Glsl. Only an unrecognised type logs a
// warning, so callers must handle a silent null.
GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (ChooseGpuProgramKind(programType, device.GetRenderer(), caps.gles.glLevel,
                                 caps.gles.hasES3Compatibility, caps.gles.hasES31Compatibility))
    {
    case GpuProgramKind::Glsl: return device.CreateGlslGpuProgram(programType, source, output);
    case GpuProgramKind::Metal: return nullptr;  // no Metal device on this platform
    case GpuProgramKind::None: return nullptr;
    case GpuProgramKind::Unrecognised:
        KV_LOG_WARNING("GpuProgram creation error: shader program type is unrecognised. You might have a "
                       "precompiled shader asset from an old Kolvi version.");
        return nullptr;
    }
    return nullptr;
}

bool IsGpuProgramTypeUnsupported(int32_t programType)
{
    if (!IsGfxDevice())
        return false;
    const int32_t renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererNull)
        return false;
    if (programType == 23 || programType == 24)
        return renderer != kGfxRendererMetal;
    if (programType == 1 || (programType >= 9 && programType <= 22))
        return true;
    if (programType >= 2 && programType <= 8)
        return !(IsOpenGLRenderer(renderer) && GlslLevelFits(programType, GetGraphicsCaps().gles.glLevel));
    // Unrecognised types are not reported as unsupported; creating one is what logs the warning.
    return false;
}

void GpuProgramParameters::AddValue(const ValueParameter& value, int32_t constantBuffer,
                                    std::vector<int32_t>* properties)
{
    // An index that names no existing buffer, such as -1, puts the value in the loose table
    // instead of failing.
    if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
        m_ConstantBuffers[size_t(constantBuffer)].values.push_back(value);
    else
        m_Values.push_back(value);
    m_State = kStateStale;
    AddToPropertyList(properties, value.name);
}

void GpuProgramParameters::AddVectorParam(int32_t registerIndex, int32_t arraySize, int32_t columns,
                                          const char* name, int32_t constantBuffer, std::vector<int32_t>* properties,
                                          uint8_t dataType)
{
    AddValue({ResolveShaderPropertyName(name), registerIndex, 1, arraySize, 1, uint8_t(columns), false, dataType},
             constantBuffer, properties);
}

void GpuProgramParameters::AddMatrixParam(int32_t registerIndex, int32_t arraySize, const char* name, int32_t rows,
                                          int32_t columns, int32_t constantBuffer, std::vector<int32_t>* properties,
                                          uint8_t dataType)
{
    int32_t instanceMatrix = -1;
    // Built-in instance matrices get a fixed binding each and bypass the value tables, so they
    // appear in neither the name list nor the property list. Adding the same one again overwrites
    // its binding.
    if (FindBuiltinInstanceMatrix(name, instanceMatrix))
    {
        InstanceMatrixBinding& binding = m_InstanceMatrices[instanceMatrix];
        binding.registerIndex = registerIndex;
        binding.rows = uint16_t(rows);
        binding.columns = uint16_t(columns);
        uint32_t bufferName = 0, bufferSize = 0;
        if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
        {
            bufferName = uint32_t(m_ConstantBuffers[size_t(constantBuffer)].name);
            bufferSize = uint32_t(m_ConstantBuffers[size_t(constantBuffer)].size);
        }
        // Buffer name 18 with size 256 packs to 0x01000012; 0 means the matrix is in no constant
        // buffer.
        binding.constantBuffer = bufferName | bufferSize << 16;
        return;
    }
    AddValue({ResolveShaderPropertyName(name), registerIndex, 1, arraySize, uint8_t(rows), uint8_t(columns), true,
              dataType},
             constantBuffer, properties);
}

void GpuProgramParameters::AddTextureParam(int32_t unit, int32_t samplerIndex, const char* name, int32_t dimension,
                                           std::vector<int32_t>* properties)
{
    const int32_t identifier = ResolveShaderPropertyName(name);
    m_Textures.push_back({identifier, unit, samplerIndex, dimension});
    m_State = kStateStale;
    AddToPropertyList(properties, identifier);
}

void GpuProgramParameters::AddBufferParam(int32_t bindingIndex, const char* name, std::vector<int32_t>* properties,
                                          int32_t first, int32_t second)
{
    const int32_t identifier = ResolveShaderPropertyName(name);
    const BufferParameter entry{identifier, bindingIndex, first, second};
    if (IsGfxDevice() && IsOpenGLRenderer(GetGfxDevice().GetRenderer()) && bindingIndex >= 0)
    {
        // On OpenGL renderers the position in the list is the binding index. Binding 3 on an empty
        // list grows it to four entries, the first three left at their defaults, and a second
        // buffer at one binding replaces the first. Otherwise entries are appended in call order.
        if (m_Buffers.size() <= size_t(bindingIndex))
            m_Buffers.resize(size_t(bindingIndex) + 1);
        m_Buffers[size_t(bindingIndex)] = entry;
    }
    else
        m_Buffers.push_back(entry);
    m_State = kStateStale;
    AddToPropertyList(properties, identifier);
}

void GpuProgramParameters::AddRandomWriteParam(int32_t unit, const char* name, std::vector<int32_t>* properties)
{
    const int32_t identifier = ResolveShaderPropertyName(name);
    m_RandomWrites.push_back({identifier, unit});
    AddToPropertyList(properties, identifier);
}

int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size)
{
    m_ConstantBuffers.push_back({ResolveShaderPropertyName(name), size, {}});
    m_State = kStateStale;
    // The index stays good for later Add calls, since MakeReady sorts the values inside each
    // buffer but never the buffers themselves.
    return int32_t(m_ConstantBuffers.size() - 1);
}

void GpuProgramParameters::MakeReady()
{
    m_NameList.clear();
    // Each table is sorted before its names are appended, because the entries store positions in
    // the sorted table.
    SortByName(m_Values);
    AppendNames(m_NameList, m_Values, kValueTableNumber);
    for (size_t buffer = 0; buffer < m_ConstantBuffers.size(); ++buffer)
    {
        SortByName(m_ConstantBuffers[buffer].values);
        AppendNames(m_NameList, m_ConstantBuffers[buffer].values, buffer);
    }
    // Orders by the name as a signed number, so built-in matrices and textures come before other
    // properties. The sort is stable: for equal names, loose values stay ahead of those in
    // constant buffers, and buffers stay in index order.
    std::stable_sort(m_NameList.begin(), m_NameList.end(),
                     [](uint64_t a, uint64_t b) { return int32_t(uint32_t(a)) < int32_t(uint32_t(b)); });
    m_State = kStateReady;
}

void SetShaderPropertyNameResolver(ShaderPropertyNameResolver resolver)
{
    s_PropertyNameResolver = resolver;
}

// Tries vectors, then matrices, then textures. On failure the identifier is left untouched, which
// is how ResolveShaderPropertyName keeps its -1 for an unknown name.
bool FindBuiltinShaderProperty(const char* name, int32_t& identifier)
{
    int32_t index = 0;
    if (FindBuiltinVector(name, index))
        identifier = kBuiltinVectorKind | index;
    else if (FindBuiltinMatrix(name, index))
        identifier = int32_t(kBuiltinMatrixKind | uint32_t(index));
    else if (FindBuiltinTexture(name, index))
        identifier = int32_t(kBuiltinTextureKind | uint32_t(index));
    else
        return false;
    return true;
}

int32_t ResolveShaderPropertyName(const char* name)
{
    if (!name)
        return -1;
    // An installed resolver receives every non-null name, built-in ones included; the built-in
    // tables are searched here only without one.
    if (s_PropertyNameResolver)
        return s_PropertyNameResolver(name);
    InitializeBuiltinShaderParamNames();
    int32_t identifier = -1;
    FindBuiltinShaderProperty(name, identifier);
    return identifier;
}

// Returns the joined bodies of all blocks opened by "#ifdef name", without their directives. For
// name X, "a", "#ifdef X", "b", "#endif", "c" on separate lines yields "b" with its surrounding
// line breaks, and remaining receives "a" and "c". An #else gets no special treatment and stays in
// the body.
std::string ExtractDefineBlock(const char* name, const std::string& source, std::string* remaining)
{
    const std::string marker = std::string("#ifdef ") + name;
    std::string result;
    size_t search = 0;
    // Where the text outside blocks resumes: just past the previous "#endif" and one more character.
    size_t outsideStart = 0;
    bool found = false;
    while (true)
    {
        const size_t at = source.find(marker, search);
        if (at == std::string::npos)
            break;
        const size_t afterMarker = at + marker.size();
        // Whitespace must follow the name, so searching for FOO skips "#ifdef FOOBAR". A marker at
        // the very end of the text is skipped too.
        if (afterMarker >= source.size() || !std::strchr(" \t\n\v\f\r", source[afterMarker]))
        {
            search = afterMarker;
            continue;
        }
        int depth = 1;
        size_t position = afterMarker;
        size_t blockEnd = std::string::npos;
        while (depth > 0)
        {
            const size_t endif = source.find("#endif", position);
            if (endif == std::string::npos)
                break;
            // "#if" also matches the start of #ifdef and #ifndef, so each kind of nested
            // conditional raises the depth and its #endif does not close the outer block.
            const size_t nestedIf = source.find("#if", position);
            if (nestedIf != std::string::npos && nestedIf < endif)
            {
                ++depth;
                position = nestedIf + 3;
            }
            else
            {
                --depth;
                blockEnd = endif;
                position = endif + 6;
            }
        }
        if (depth > 0)
            break;  // an unterminated block is ignored
        result.append(source, afterMarker, blockEnd - afterMarker);
        // When a block follows the previous #endif directly, outsideStart is one past at. Taking
        // the minimum makes the length 0 where a plain subtraction would wrap round.
        if (remaining)
            remaining->append(source, outsideStart, at - std::min(at, outsideStart));
        // If the text ends with "#endif", the position would be one past its size and append would
        // throw, hence the limit.
        outsideStart = std::min(blockEnd + 7, source.size());
        found = true;
        search = blockEnd + 6;
    }
    if (remaining)
    {
        // Without a match remaining is overwritten with the whole source; with one, text is
        // appended to what it already held, so callers should pass an empty string.
        if (!found)
            *remaining = source;
        else
            remaining->append(source, outsideStart, std::string::npos);
    }
    return result;
}

bool IsArrayParameterName(const char* name, size_t length, int32_t arraySize, bool& isArray)
{
    // At least one character must precede "[0]". "lights[0]" sets isArray; "lights" with an array
    // size of 4 returns true but leaves isArray false, so callers can tell whether there is a
    // suffix. The name needs no terminator, as only length bytes are considered.
    isArray = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    return isArray || arraySize > 1;
}

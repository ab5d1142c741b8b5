/*
 * Builds a runtime shader from shader text: ParseAndCreateShader parses it into a tree, and
 * CreateRuntimeShader walks that tree down through sub-shaders, passes, stage programs and
 * variants. A converter answers null for an item that must be dropped, and its caller leaves that
 * item out and goes on with the next. One ConversionContext carries the error list, the renderer
 * kind and the optional program data down the walk, while the property ids that programs use
 * gather in the pass that owns them. Fallback and dependencies come last, once the shader's own
 * sub-shaders are in place.
 */
#include "Runtime/Shaders/ShaderLang/ShaderConversion.h"

#include <algorithm>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/ShaderAssetHooks.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
// SHADOWS_NATIVE in the built-in keyword order.
constexpr int32_t kShadowsNativeKeyword = 11;
// The renderer kind whose sub-programs get neither channel assignments nor parameters.
constexpr int32_t kRendererWithoutBindings = 15;

// Passed by const reference down the whole walk. It borrows the error list and the source, so it
// must not outlive the CreateRuntimeShader call that makes it.
struct ConversionContext
{
    ShaderErrors& errors;
    int32_t rendererKind;
    // Null when the shader has no compiled program data to offer; the parsed program text is then
    // used as it stands.
    const ShaderProgramSource* source;
};

bool IsUserPropertyId(int32_t id)
{
    // The sign is tested first: -1, the mark of an unbound value, would turn into a huge number in
    // the unsigned comparison.
    return id >= 0 && uint32_t(id) < kShaderPropertyBuiltinVector;
}

// Keeps the list sorted and free of duplicates, which the binary search relies on. With {3, 9},
// adding 5 gives {3, 5, 9} and adding 9 changes nothing. Ids that are not user properties, -1
// among them, are ignored.
void AddReferencedProperty(std::vector<int32_t>& properties, int32_t id)
{
    if (!IsUserPropertyId(id))
        return;
    const auto at = std::lower_bound(properties.begin(), properties.end(), id);
    if (at == properties.end() || *at != id)
        properties.insert(at, id);
}

// A constant keeps its value; a bound value is (0, property).
BoundFloat ConvertBound(const BoundFloat& parsed)
{
    return parsed.property == -1 ? parsed : BoundFloat{0.0f, parsed.property};
}

void ConvertStencilFace(StencilFaceValues& face, const ParserStencilFace& parsed)
{
    face.comparison = ConvertBound(parsed.compare);
    face.pass = ConvertBound(parsed.pass);
    face.fail = ConvertBound(parsed.fail);
    face.depthFail = ConvertBound(parsed.zFail);
}

// The format must hold exactly one %s, which takes the shader's name. A message longer than 511
// characters is cut off by snprintf.
void LogBinaryDataWarning(const char* format, const ShaderProgramSource& source)
{
    char message[512];
    snprintf(message, sizeof(message), format, source.GetShaderDisplayName());
    KV_LOG_WARNING_OBJECT(message, source.GetSourceInstanceID());
}

// Serves both loose parameters and those of a constant buffer: constantBuffer is the position that
// AddConstantBuffer returned, or -1 for parameters outside any buffer. The ids go to the pass's
// list through the last argument.
void AddProgramParameters(GpuProgramParameters& parameters, const std::vector<ParserValueParameter>& values,
                          const std::vector<ParserValueParameter>& matrices, int32_t constantBuffer,
                          std::vector<int32_t>& properties)
{
    for (const ParserValueParameter& value : values)
        parameters.AddVectorParam(value.index, 1, value.dimension, value.name.c_str(), constantBuffer, &properties);
    for (const ParserValueParameter& matrix : matrices)
        parameters.AddMatrixParam(matrix.index, 1, matrix.name.c_str(), matrix.dimension, 4, constantBuffer,
                                  &properties);
}

// Declared ahead because the two functions call each other: a decoded entry is converted by the
// same code as a parsed sub-program.
std::unique_ptr<SubProgram> ConvertSubProgram(const ParserSubProgram& parsed, std::vector<int32_t>& properties,
                                              const ConversionContext& context);

// A sub-program that names an entry of the compiled program data: null when its type cannot
// run; unset (the parsed one stands) when the entry is missing or does not decode.
bool ConvertBinarySubProgram(const ParserSubProgram& parsed, std::vector<int32_t>& properties,
                             const ConversionContext& context, std::unique_ptr<SubProgram>& result)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A false return here makes the caller go on with the parsed sub-program, so a missing entry
    // costs a warning but not the variant.
    if (!context.source->GetSubProgramData(uint32_t(parsed.gpuProgramIndex), data, size))
    {
        LogBinaryDataWarning("Failed to find expected binary shader data in '%s'.", *context.source);
        return false;
    }
    // The type is read ahead of the full decode, so an entry the device cannot run is dropped
    // without decoding and without a warning. Type 0 is not judged here and goes on to the
    // decoder.
    const int32_t type = ReadBinaryProgramType(data, data + size);
    // True with the result still null: the caller then returns null and the variant is dropped,
    // instead of falling back to the parsed text.
    if (type != 0 && !CheckGpuProgramType(type))
        return true;
    std::unique_ptr<ParserSubProgram> decoded = DecodeBinarySubProgram(data, data + size);
    if (!decoded)
    {
        LogBinaryDataWarning("Failed to load GpuProgram from binary shader data in '%s'.", *context.source);
        return false;
    }
    // A null from this call also counts as settled, so the parsed sub-program is not tried after
    // an entry that decoded.
    result = ConvertSubProgram(*decoded, properties, context);
    return true;
}

// Null means the variant is to be left out. A compiled entry has precedence; the parsed text is
// converted only when no entry is named, there is no source, or the entry could not be read.
std::unique_ptr<SubProgram> ConvertSubProgram(const ParserSubProgram& parsed, std::vector<int32_t>& properties,
                                              const ConversionContext& context)
{
    if (parsed.gpuProgramIndex != -1 && context.source)
    {
        std::unique_ptr<SubProgram> fromBinary;
        if (ConvertBinarySubProgram(parsed, properties, context, fromBinary))
            return fromBinary;
    }
    // Checked only after the compiled entry had its chance, because the entry brings its own type
    // and the parsed one does not matter then.
    if (!CheckGpuProgramType(parsed.gpuProgramType))
        return nullptr;
    // The text is copied by its range and not as a C string, so a zero byte inside it does not cut
    // it short.
    auto subProgram = std::make_unique<SubProgram>(
        parsed.gpuProgramType, std::string(parsed.programText.begin(), parsed.programText.end()), &properties);
    // Set before the early return below, so that a sub-program without bindings still carries its
    // keywords.
    subProgram->SetKeywords(parsed.keywords);
    if (context.rendererKind == kRendererWithoutBindings)
        return subProgram;

    ChannelAssignments channels;
    for (int32_t component = 0; component < kVertexComponentCount; ++component)
        channels.channels[component] = int8_t(parsed.channels.source[size_t(component)]);
    channels.channelMask = parsed.channels.usedSourceMask;
    channels.slotMask = parsed.channels.boundMask;
    // With no slot bound, component 0 is tied to slot 0, so the sub-program still gets a vertex
    // position. Both masks then read 1.
    if (channels.slotMask == 0)
        channels.Bind(0, 0);
    subProgram->SetChannels(channels);

    GpuProgramParameters& parameters = subProgram->GetParameters();
    // Loose parameters belong to no constant buffer, hence the -1.
    AddProgramParameters(parameters, parsed.values, parsed.matrices, -1, properties);
    for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
    {
        // Rounds up to a multiple of 16: 20 + 15 = 35, and clearing the low four bits gives 32. A
        // size of 32 becomes 47 and then 32 again, and 0 stays 0.
        const int32_t roundedSize = (buffer.size + 15) & ~15;
        // The buffer has to be added before its members, since they are filed under the position
        // returned here.
        const int32_t position = parameters.AddConstantBuffer(buffer.name.c_str(), roundedSize);
        // Conversion also works without a device; the buffer is then known to the sub-program
        // only. The device gets the same rounded size as the parameters, so the two agree.
        if (IsGfxDevice())
            GetGfxDevice().RegisterConstantBuffer(ResolveShaderPropertyName(buffer.name.c_str()), roundedSize);
        AddProgramParameters(parameters, buffer.values, buffer.matrices, position, properties);
    }
    // Comes after all values and matrices, loose and buffered, have been added; textures and
    // buffers follow it.
    parameters.MakeReady();
    for (const ParserTextureParameter& texture : parsed.textures)
        parameters.AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(), texture.dimension,
                                   &properties);
    for (const ParserBufferParameter& buffer : parsed.buffers)
        parameters.AddBufferParam(buffer.index, buffer.name.c_str(), &properties, -1, -1);
    return subProgram;
}

// Converts the variants of one stage. The caller receives a reference and must release it. The
// program is returned even when every variant was dropped, so it can hold no sub-programs.
Program* ConvertProgram(const ParserProgram& parsed, int32_t stage, int32_t gpuProgramId,
                        std::vector<int32_t>& properties, const ConversionContext& context)
{
    Program* program = KV_NEW(Program, kMemShader, parsed.size(), stage);
    program->gpuProgramId = gpuProgramId;
    // The null renderer is exempt and keeps the native-shadow variants whatever the caps say.
    const bool skipNativeShadows =
        context.rendererKind != kGfxRendererNull && !GetGraphicsCaps().hasNativeShadowMap;
    for (size_t index = 0; index < parsed.size(); ++index)
    {
        const ParserSubProgram& parsedSubProgram = *parsed[index];
        if (skipNativeShadows && parsedSubProgram.keywords.IsEnabled(kShadowsNativeKeyword))
            continue;
        std::unique_ptr<SubProgram> subProgram = ConvertSubProgram(parsedSubProgram, properties, context);
        if (!subProgram)
            continue;
        // Only the first variant gets its GPU program during conversion. The index counts parsed
        // variants, so if the first one was dropped none is created here.
        if (index == 0)
            subProgram->CreateGpuProgramIfNeeded();
        program->AddSubProgram(std::move(subProgram));
    }
    return program;
}

// Copies the fixed-function state value by value. The two offsets swap order on the way: "Offset
// 2, 1" is factor 2 and units 1, giving a slope bias of 2 and a depth bias of 1.
void ConvertPassState(PassState& state, const ParserShaderState& parsed, std::vector<int32_t>& referencedProperties)
{
    state.cullMode = ConvertBound(parsed.cull);
    state.depthBias = ConvertBound(parsed.offsetUnits);
    state.slopeDepthBias = ConvertBound(parsed.offsetFactor);
    state.srcColor = ConvertBound(parsed.blendSource);
    state.dstColor = ConvertBound(parsed.blendDestination);
    state.srcAlpha = ConvertBound(parsed.blendSourceAlpha);
    state.dstAlpha = ConvertBound(parsed.blendDestinationAlpha);
    state.colorOperation = ConvertBound(parsed.blendOperationColor);
    state.alphaOperation = ConvertBound(parsed.blendOperationAlpha);
    state.colorWriteMask = ConvertBound(parsed.colorMask);
    state.alphaToMask = ConvertBound(parsed.alphaToMask);
    state.depthComparison = ConvertBound(parsed.zTest);
    state.depthWrite = ConvertBound(parsed.zWrite);
    state.stencilReference = ConvertBound(parsed.stencilReference);
    // Of the bound state values only the stencil reference is recorded as a referenced property.
    // When it is a constant its id is -1 and the call does nothing.
    AddReferencedProperty(referencedProperties, parsed.stencilReference.property);
    state.stencilReadMask = ConvertBound(parsed.stencilReadMask);
    state.stencilWriteMask = ConvertBound(parsed.stencilWriteMask);
    ConvertStencilFace(state.stencilGeneric, parsed.stencilBoth);
    ConvertStencilFace(state.stencilFront, parsed.stencilFront);
    ConvertStencilFace(state.stencilBack, parsed.stencilBack);
}

// Null when the pass is left out; the sub-shader goes on without it. The state is adjusted before
// its state objects are created, and the programs are attached after that.
Pass* ConvertPass(const ParserPass& parsed, const ConversionContext& context)
{
    const TagMap& tags = parsed.state.tags;
    const auto lightMode = tags.find(kTagLightMode);
    // Deferred passes are kept only while the device allows deferred shading, which no device
    // here turns on after its creation.
    if (lightMode != tags.end() && lightMode->second == GetTagId("Deferred") && !GetGraphicsCaps().allowsRenderPath3)
        return nullptr;
    Pass* pass = new Pass(Pass::kNormal);
    // Starts the pass's list of referenced properties; the programs converted below add to the
    // same list.
    ConvertPassState(pass->GetState(), parsed.state, pass->referencedProperties);
    // A copy, so the tag added below does not reach the parsed tree. The iterator still points
    // into the parsed tags and tells what the text declared.
    pass->GetTags() = tags;
    // Lighting implies the vertex light mode only if the text names no light mode; a declared one
    // is kept.
    if (parsed.state.lighting && lightMode == tags.end())
        pass->GetTags()[kTagLightMode] = kTagVertex;
    pass->name = parsed.name;
    PassState& state = pass->GetState();
    // Clears the offset of a shadow caster only when it is exactly the constants 1, 1. A bound
    // half, as in "Offset [_F], 1", leaves both values alone.
    if (state.depthBias.property == -1 && state.depthBias.value == 1.0f && state.slopeDepthBias.property == -1 &&
        state.slopeDepthBias.value == 1.0f && pass->FindTag(kTagLightMode) == kTagShadowCaster)
        state.depthBias.value = state.slopeDepthBias.value = 0.0f;
    // Must follow the offset correction above, or the state objects would be made with the old
    // bias.
    if (IsGfxDevice())
        state.CreateStateObjects(GetGfxDevice(), 0, nullptr, nullptr);
    for (int32_t slot = 0; slot < kParserProgramSlotCount; ++slot)
    {
        // A stage that the text does not mention has no parsed program, and its slot in the state
        // is left unset.
        if (!parsed.programs[size_t(slot)])
            continue;
        Program* program =
            ConvertProgram(*parsed.programs[size_t(slot)], slot, parsed.state.gpuProgramId, pass->referencedProperties,
                           context);
        state.SetProgram(slot, program);
        // Gives up the reference from ConvertProgram; from here on the pass state keeps the
        // program alive.
        program->Release(kMemShader);
    }
    // Runs once every stage has its program, so it sees the variants of all of them.
    state.RemoveAvoidedVariants();
    return pass;
}

Pass* ConvertGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(Pass::kGrab);
    pass->name = parsed.name;
    pass->GetTags() = parsed.tags;
    // A grab pass without a texture name leaves grabTextureName at its default, so no id is made
    // for an empty name.
    if (!parsed.textureName.empty())
        pass->grabTextureName = PropertyNameToId(parsed.textureName.c_str());
    return pass;
}

// False when the use-pass added no pass.
bool AddUsedPasses(SubShader& subShader, const std::string& path, ShaderErrors& errors)
{
    // Splits at the last slash because shader names contain slashes themselves:
    // "Test/Shader/FORWARD" gives the shader "Test/Shader" and the pass "FORWARD". A slash at
    // position 0 would leave an empty shader name.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        // Recorded as an error, not a warning, but it does not stop the conversion: the remaining
        // sub-shaders can still give a usable shader.
        errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + path + "'", -1, false);
        return false;
    }
    ShaderAssetHooks* hooks = GetShaderAssetHooks();
    RuntimeShader* other = nullptr;
    // Each of these cases ends without a message: no hooks installed, no such shader, one whose
    // text failed to convert, or one without sub-shaders.
    if (!hooks || !hooks->FindShaderForParse(path.substr(0, slash), other) || !other ||
        other->GetSubShaderCount() == 0)
        return false;
    std::vector<Pass*> passes;
    other->GetSubShader(0).FindPassesByName(path.substr(slash + 1), passes);
    // The passes are shared with the other shader, not copied, so a change to one shows in both
    // shaders.
    for (Pass* pass : passes)
        subShader.AddPass(pass);
    return !passes.empty();
}

// Null drops the whole sub-shader. A pass that ConvertPass leaves out does not cause that, so a
// sub-shader can end up with fewer passes than its text, or none.
std::unique_ptr<SubShader> ConvertSubShader(const ParserSubShader& parsed, const ConversionContext& context)
{
    auto subShader = std::make_unique<SubShader>();
    for (const auto& parsedPass : parsed.passes)
    {
        switch (parsedPass->kind)
        {
        case ParserBasePass::kNormal:
            if (Pass* pass = ConvertPass(static_cast<const ParserPass&>(*parsedPass), context))
                subShader->AddPass(pass);
            break;
        case ParserBasePass::kUsePass:
            // A use-pass that adds nothing rejects the sub-shader together with the passes already
            // converted for it.
            if (!AddUsedPasses(*subShader, parsedPass->name, context.errors))
                return nullptr;
            break;
        case ParserBasePass::kGrabPass:
            subShader->AddPass(ConvertGrabPass(static_cast<const ParserGrabPass&>(*parsedPass)));
            break;
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader;
}

// Fills the default sheet in declaration order. Kinds not listed in the switch are skipped.
void AddDefaultProperties(ShaderPropertySheet& sheet, const std::vector<ParserProperty>& properties)
{
    for (const ParserProperty& property : properties)
    {
        const int32_t id = PropertyNameToId(property.name.c_str());
        const bool gamma = (property.flags & kPropertyGamma) != 0;
        const ShaderVector4 value{property.defaultValue[0], property.defaultValue[1], property.defaultValue[2],
                                  property.defaultValue[3]};
        switch (property.kind)
        {
        // Colors are passed as gamma values whatever their flags say; vectors and floats only when
        // the flag is set.
        case kParserPropertyColor: sheet.SetVector(id, value, true); break;
        case kParserPropertyVector: sheet.SetVector(id, value, gamma); break;
        case kParserPropertyFloat:
        // Floats and ranges use the first component alone; the limits of a range are not stored in
        // the sheet.
        case kParserPropertyRange: sheet.SetFloat(id, property.defaultValue[0], gamma); break;
        case kParserPropertyTexture: {
            TexturePropertyDeclaration declaration;
            declaration.dimension = property.textureDimension;
            // Without a default texture the declaration keeps its initial name id.
            if (!property.defaultTexture.empty())
                declaration.defaultTextureName = PropertyNameToId(property.defaultTexture.c_str());
            sheet.AddTextureProperty(id, &declaration);
            break;
        }
        default: break;
        }
    }
}
} // namespace

bool CheckGpuProgramType(int32_t gpuProgramType)
{
    return !IsGpuProgramTypeUnsupported(gpuProgramType);
}

std::unique_ptr<RuntimeShader> CreateRuntimeShader(const ParserShader& parsed, ShaderErrors& errors,
                                                   int32_t rendererKind, const ShaderProgramSource* source)
{
    const ConversionContext context{errors, rendererKind, source};
    auto shader = std::make_unique<RuntimeShader>();
    // The comparison is exact, so a name that differs only in letter case is accepted. A rejected
    // fallback is a warning and leaves fallbackName empty, while the rest of the shader is
    // converted as usual.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        errors.AddShaderError("can't fallback to the same shader name '" + parsed.fallbackName + "'", 0, true);
    else
        shader->fallbackName = parsed.fallbackName;
    shader->customEditorName = parsed.customEditor;
    shader->dependencies = parsed.dependencies;
    AddDefaultProperties(shader->GetDefaultProperties(), parsed.properties);
    // Rejected sub-shaders leave no gap: the ones after them move up, so indices can differ from
    // those in the text.
    for (const auto& parsedSubShader : parsed.subShaders)
        if (std::unique_ptr<SubShader> subShader = ConvertSubShader(*parsedSubShader, context))
            shader->AddSubShader(std::move(subShader));
    // Comes after the shader's own sub-shaders, and before ParseAndCreateShader counts what is
    // left.
    shader->ApplyFallback();
    shader->ResolveDependencies();
    return shader;
}

std::unique_ptr<RuntimeShader> ParseAndCreateShader(const char* text, size_t length,
                                                    std::unique_ptr<ParserShader>& parsed, ShaderErrors& errors,
                                                    int32_t rendererKind, const ShaderProgramSource* source)
{
    // Stale messages of an earlier attempt must go first, or the HasErrors check below would
    // reject a text that now parses.
    errors.RemoveNonProgramErrors();
    // Replaces the tree the caller passed in, even when parsing fails. The caller keeps the new
    // tree also when no shader is returned.
    parsed = ParseShader(text, length, rendererKind, errors);
    if (!parsed || errors.HasErrors())
        return nullptr;
    std::unique_ptr<RuntimeShader> shader = CreateRuntimeShader(*parsed, errors, rendererKind, source);
    // Errors added during conversion are not looked at here: one usable sub-shader is enough to
    // return the shader.
    if (shader->GetSubShaderCount() > 0)
        return shader;
    // No source counts as persistent, so plain text conversion reports the GPU wording. Only a
    // source that says it was made at run time gets the other one. Both are warnings.
    if (!parsed->fallbackOff)
        errors.AddShaderError(!source || source->IsPersistentSource()
                                  ? "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                                  : "Shader is not supported. Are you creating a fixed function shader using "
                                    "Material(string) constructor?",
                              -1, true);
    return nullptr;
}
} // namespace ShaderLang

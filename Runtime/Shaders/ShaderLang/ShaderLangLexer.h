#pragma once
// The ShaderLang scanner: shader text bytes to tokens for the parser. A longest-match scanner
// with nine states; the state decides which words are keywords (so "Pass" is a pass in a
// sub-shader and a stencil operation inside "Stencil"). Keywords are matched ASCII
// case-insensitively, everything else as written. One scan at a time; its state is
// process-wide and belongs to the running parse.
#include <cstddef>
#include <cstdint>

class BaseAllocator;
class ShaderErrors;

namespace ShaderLang
{
// Characters no rule claims come back as their own byte value (below 256); 0 ends the text.
enum Token : int32_t
{
    kTokenEnd = 0,
    kTokenIdentifier = 256,
    kTokenString,
    kTokenBracketed,
    kTokenNumber,
    // Value word classes; the token value's integer is the word's number.
    kTokenCullMode,
    kTokenBlendFactor,
    kTokenBlendOperation,
    kTokenTextureDimension,
    kTokenCompareFunction,
    kTokenColorMaskBits,
    kTokenChannel,
    kTokenTexGenMode,
    kTokenCombinerSource,
    kTokenFogMode,
    kTokenStencilOperation,
    kTokenColorMaterialMode,
    // Keywords of the general states.
    kTokenProperties,
    kTokenRange,
    kTokenBindChannels,
    kTokenTags,
    kTokenLOD,
    kTokenShader,
    kTokenSubShader,
    kTokenCategory,
    kTokenFallback,
    kTokenDependency,
    kTokenCustomEditor,
    kTokenSeparateSpecular,
    kTokenOffset,
    kTokenName,
    kTokenZWrite,
    kTokenAlphaToMask,
    kTokenCull,
    kTokenMaterial,
    kTokenAmbient,
    kTokenDiffuse,
    kTokenSpecular,
    kTokenEmission,
    kTokenShininess,
    kTokenLighting,
    kTokenGpuProgramID,
    kTokenOn,
    kTokenOff,
    kTokenBind,
    kTokenZTest,
    kTokenAlphaTest,
    kTokenColorMask,
    kTokenFog,
    kTokenStencil,
    kTokenColorMaterial,
    kTokenBlend,
    kTokenBlendOp,
    kTokenPass,
    kTokenGrabPass,
    kTokenUsePass,
    kTokenProgram,
    kTokenSubProgram,
    kTokenColor,
    // Words of the initial and texture states.
    kTokenSetTexture,
    kTokenFloat,
    kTokenVector,
    kTokenMatrix,
    kTokenMatrixHalf,
    kTokenKeywords,
    kTokenConstBuffer,
    kTokenBindCB,
    kTokenSetBuffer,
    kTokenGpuProgramIndex,
    kTokenVectorInt,
    kTokenScalarInt,
    kTokenVectorBool,
    kTokenScalarBool,
    kTokenVectorHalf,
    kTokenScalarHalf,
    kTokenVectorShort,
    kTokenScalarShort,
    // Words of the texture state.
    kTokenConstantColor,
    kTokenCombine,
    kTokenOneMinus,
    kTokenQuad,
    kTokenDouble,
    kTokenLerp,
    kTokenDot3,
    kTokenDot3rgba,
    kTokenLightmapMode,
    kTokenTexGen,
    // Words of the fog state.
    kTokenMode,
    kTokenDensity,
    // Words of the stencil state.
    kTokenRef,
    kTokenReadMask,
    kTokenWriteMask,
    kTokenComp,
    kTokenCompFront,
    kTokenCompBack,
    kTokenStencilPass,
    kTokenFail,
    kTokenZFail,
    kTokenPassFront,
    kTokenFailFront,
    kTokenZFailFront,
    kTokenPassBack,
    kTokenFailBack,
    kTokenZFailBack,
};

enum ScanState : int32_t
{
    kScanInitial,
    kScanCompare,
    kScanColorMask,
    kScanBind,
    kScanTexGen,
    kScanTexture,
    kScanFog,
    kScanStencil,
    kScanColorMaterial,
};

// One slot, overwritten by every token: the integer of value words, the float of numbers, the
// text of identifiers, strings and bracketed names (a NUL-terminated copy in the text allocator).
struct TokenValue
{
    int32_t integer = 0;
    float number = 0.0f;
    char* text = nullptr;
};

// Copies the text (ended by two NUL bytes), sets line 1 and the initial state. Token texts
// are allocated from textAllocator, which the caller owns and frees when the scan is done;
// messages go to errors.
void BeginScan(const char* text, size_t length, BaseAllocator* textAllocator, ShaderErrors* errors);
// The next token; 0 at the end of the text and after a scan error (reported as a parse error).
int32_t NextToken();
void EndScan();

const TokenValue& GetTokenValue();
int32_t GetCurrentLine();
ScanState GetScanState();
// Releases a token text; texts not released die with the text allocator.
void ReleaseTokenText(char* text);
// Adds "Parse error: <message>" at the current line to the scan's error list.
void ReportParseError(const char* message);
} // namespace ShaderLang

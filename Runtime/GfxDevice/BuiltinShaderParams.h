#pragma once
// The names of the values the engine itself supplies to shaders, with their fixed indices:
// per-object matrices (computed per draw), vectors, matrices and default textures. The device
// keeps the values in its built-in values block at these indices. Each table is sorted by name
// (byte order) and holds aliases: second names that carry the index of an existing name.
#include <cstdint>

constexpr int kBuiltinInstanceMatrixCount = 6;
constexpr int kBuiltinVectorCount = 118;
constexpr int kBuiltinMatrixCount = 17;
constexpr int kBuiltinTextureCount = 24;

// Indices the base device writes itself.
enum BuiltinVectorIndex : int32_t
{
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorLODFade = 60,
};
enum BuiltinMatrixIndex : int32_t
{
    kBuiltinMatrixView = 0,
    kBuiltinMatrixProjection = 1,
    kBuiltinMatrixViewProjection = 2,
};

// Builds the tables once; a second call does nothing.
void InitializeBuiltinShaderParamNames();
// Frees the tables; the lookups must not run until they are built again.
void CleanupBuiltinShaderParamNames();

// True and the index of the name (or alias); false and the index untouched otherwise.
// Names compare exactly (case-sensitive, byte-wise).
bool FindBuiltinInstanceMatrix(const char* name, int32_t& index);
bool FindBuiltinVector(const char* name, int32_t& index);
bool FindBuiltinMatrix(const char* name, int32_t& index);
bool FindBuiltinTexture(const char* name, int32_t& index);

// The name of index i (never an alias).
const char* GetBuiltinInstanceMatrixName(int32_t index);
const char* GetBuiltinVectorName(int32_t index);
const char* GetBuiltinMatrixName(int32_t index);
const char* GetBuiltinTextureName(int32_t index);

// The vertex channel of an input semantic ("VERTEX" 0 ... "TANGENT" 7), compared after
// upper-casing a-z; -1 for any other text.
int32_t GetVertexChannelBySemantic(const char* semantic);

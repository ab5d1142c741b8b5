#pragma once
// Shader property values held in maps by identifier, for tests that hand a device or a display
// list the values a property sheet would give.
#include <map>

#include "Runtime/GfxDevice/GpuProgram.h"

class MapPropertySheet : public ShaderPropertyValues
{
public:
    std::map<int32_t, float> floats;
    std::map<int32_t, Vector4Values> vectors;
    std::map<int32_t, Matrix4x4f> matrices;
    std::map<int32_t, ShaderTextureValue> textures;
    std::map<int32_t, int32_t> buffers;

    bool FindFloat(int32_t name, float& value) const override { return Find(floats, name, value); }
    bool FindVector(int32_t name, Vector4Values& value) const override { return Find(vectors, name, value); }
    bool FindMatrix(int32_t name, Matrix4x4f& value) const override { return Find(matrices, name, value); }
    bool FindTexture(int32_t name, ShaderTextureValue& value) const override { return Find(textures, name, value); }
    bool FindBuffer(int32_t name, int32_t& value) const override { return Find(buffers, name, value); }

private:
    template <class Map, class Value>
    static bool Find(const Map& map, int32_t name, Value& value)
    {
        const auto found = map.find(name);
        if (found == map.end())
            return false;
        value = found->second;
        return true;
    }
};

#pragma once
// The reflection probes manager, made by the render settings' class start-up and freed by their
// clean-up. This is its default reflection half: the texture and intensity the render settings
// hand over, with the built-in black cube standing in for a texture that does not resolve.
// Probes, their render data and captures come with the reflection probe component. Main thread.
#include <cstdint>

class Texture;

class ReflectionProbes
{
public:
    // The texture by instance ID (0 for none) and its intensity.
    void SetDefaultReflection(int32_t texture, float intensity);
    // The default reflection's texture when it resolves, else the built-in black cube (null
    // before the built-in textures exist).
    Texture* GetDefaultReflectionTexture() const;
    int32_t GetDefaultReflectionID() const { return m_DefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }

private:
    int32_t m_DefaultReflection = 0;
    float m_DefaultReflectionIntensity = 1.0f;
};

void InitializeReflectionProbes();
void CleanupReflectionProbes();
// Null outside the lighting classes' lifetime.
ReflectionProbes* GetReflectionProbes();

#pragma once
// The texture tests' common fixture: an object model with the texture classes, and textures
// named "tex" made in it, destroyed with the test.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

class TextureTest : public ::testing::Test
{
protected:
    Texture2D& MakeTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = 0)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        texture->SetName("tex");
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags));
        m_Made.push_back(texture);
        return *texture;
    }
    ~TextureTest() override
    {
        for (Texture2D* texture : m_Made)
            Object::DestroySingle(texture);
    }

    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    std::vector<Texture2D*> m_Made;
};

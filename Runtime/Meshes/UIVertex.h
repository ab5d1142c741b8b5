#pragma once
// The 60-byte vertex of the interface: the widget layer's vertex lists, the text layout and every
// canvas vertex buffer use this layout.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

struct UIVertex
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, -1.0f};
    uint8_t color[4] = {255, 255, 255, 255};
    Vector2f uv0{0.0f, 0.0f};
    Vector2f uv1{0.0f, 0.0f};
    float tangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
};

static_assert(sizeof(UIVertex) == 60 && std::is_standard_layout_v<UIVertex>);

inline void SetUIVertexColor(UIVertex& vertex, ColorRGBA32 color)
{
    vertex.color[0] = color.r;
    vertex.color[1] = color.g;
    vertex.color[2] = color.b;
    vertex.color[3] = color.a;
}

inline ColorRGBA32 GetUIVertexColor(const UIVertex& vertex)
{
    return ColorRGBA32(vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3]);
}
static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
              offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44);

/*
 * Brings a gradient's key counts into the range two to eight after a read, copying key 0 to key 1
 * where fewer than two were given.
 */
#include "Runtime/Serialize/Json/JsonShapes.h"

#include <algorithm>

void JsonShape<Gradient>::RepairKeyCounts(Gradient& gradient)
{
    // Counts above eight would make evaluation read past the key tables.
    gradient.m_NumColorKeys = std::min<uint8_t>(gradient.m_NumColorKeys, kGradientMaxKeys);
    gradient.m_NumAlphaKeys = std::min<uint8_t>(gradient.m_NumAlphaKeys, kGradientMaxKeys);
    if (gradient.m_NumColorKeys < 2)
    {
        // Key 1's alpha is left to the alpha branch, as both kinds share m_Keys. Two equal colours
        // keep the gradient constant between times 0 and 65535.
        gradient.m_NumColorKeys = 2;
        gradient.m_Keys[1].r = gradient.m_Keys[0].r;
        gradient.m_Keys[1].g = gradient.m_Keys[0].g;
        gradient.m_Keys[1].b = gradient.m_Keys[0].b;
        gradient.m_ColorTime[0] = 0;
        gradient.m_ColorTime[1] = 65535;
    }
    if (gradient.m_NumAlphaKeys < 2)
    {
        gradient.m_NumAlphaKeys = 2;
        gradient.m_Keys[1].a = gradient.m_Keys[0].a;
        gradient.m_AlphaTime[0] = 0;
        gradient.m_AlphaTime[1] = 65535;
    }
}

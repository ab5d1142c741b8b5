/*
 * Looks layouts up by value and creates a declaration only on a miss; the pointers it hands out
 * stay valid until Clear.
 */
#include "Runtime/GfxDevice/VertexDeclaration.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    const auto found = m_Declarations.find(layout);
    if (found != m_Declarations.end())
        return found->second;
    VertexDeclaration* declaration = CreateDeclaration(layout);
    if (declaration)
        m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    // The map holds bare pointers, so destroy before dropping them.
    for (const auto& [layout, declaration] : m_Declarations)
        DestroyDeclaration(declaration);
    m_Declarations.clear();
}

/*
 * Finds two text meshes by child name, notes how long their texts are at the start, and writes
 * texts with carriage returns taken out. Init looks for the first mesh and then the second, and
 * stops at the first one missing. SetText is static and needs none of that state.
 */
#include "Game/Games/Roulette/TextPairView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(TextPairView, "Kolvi.Game.Roulette", "TextPairView", GameCore::kGameAssembly)
{
    KV_F(firstText);
    KV_F(secondText);
    KV_F(firstLength);
    KV_F(secondLength);
    KV_M(Start);
}

KV_REFLECT(IndexedRef, "Kolvi.Game.Roulette", "IndexedRef", GameCore::kGameAssembly)
{
    KV_F(index);
    KV_F(item);
}

KV_REFLECT(RefWithIndex, "Kolvi.Game.Roulette", "RefWithIndex", GameCore::kGameAssembly)
{
    KV_F(item);
    KV_F(index);
}

namespace TextPairParts
{
int32_t LengthOf(KolviEngine::TextMesh* mesh)
{
    const sr::Ref<sr::String> text = mesh->get_text();
    // The length counts UTF-16 units, not visible characters; a null text counts as 0.
    return text ? int32_t(text->View().size()) : 0;
}

// The child's text mesh; a missing child or mesh is a line.
sr::Ref<KolviEngine::TextMesh> MeshOf(KolviEngine::Transform* parent, const char* name)
{
    const sr::Ref<KolviEngine::Transform> child = parent->Find(sr::String::FromUtf8(name).Get());
    // A missing child and a child without a text mesh both end as null here, so they share one log
    // line.
    sr::Ref<KolviEngine::TextMesh> mesh = child ? child->get_gameObject()->GetComponent<KolviEngine::TextMesh>() : nullptr;
    if (!mesh)
        GameCore::LogWithStack(std::string("[TextPairView] No text mesh on a child ") + name);
    return mesh;
}
} // namespace TextPairParts

void TextPairView::Init()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    firstText = TextPairParts::MeshOf(own.Get(), kFirstName);
    // A length is written after its mesh is found, so a failed search leaves it as it was: 0 on a
    // fresh view.
    if (!firstText)
        return;
    firstLength = TextPairParts::LengthOf(firstText.Get());
    secondText = TextPairParts::MeshOf(own.Get(), kSecondName);
    if (!secondText)
        return;
    secondLength = TextPairParts::LengthOf(secondText.Get());
}

void TextPairView::SetText(KolviEngine::TextMesh* mesh, const std::string& text)
{
    if (!mesh)
        return;
    std::string shown = text;
    const std::string removed = kRemoved;
    // The search goes on from the same position, because erasing moves the next character into it:
    // in "\r\r" both are found at 0. `kRemoved` must not be empty, or the loop would find it
    // forever.
    for (size_t at = shown.find(removed); at != std::string::npos; at = shown.find(removed, at))
        shown.erase(at, removed.size());
    mesh->set_text(sr::String::FromUtf8(shown).Get());
}
} // namespace Roulette

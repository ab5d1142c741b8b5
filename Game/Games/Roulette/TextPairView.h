#pragma once
// Two text meshes under one object with the lengths their texts started with, and two small
// holders pairing an index with an object. Main thread.
#include <cstdint>
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class TextPairView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TextPairView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFirstName = "FirstText";
    static constexpr const char* kSecondName = "SecondText";
    // Carriage returns would break the mesh's lines.
    static constexpr const char* kRemoved = "\r";

    void Start() { Init(); }
    // Both meshes and their starting lengths; a missing child or mesh is a line and stops there.
    void Init();
    // The text without any `kRemoved`; no mesh, nothing.
    static void SetText(KolviEngine::TextMesh* mesh, const std::string& text);

    sr::Ref<KolviEngine::TextMesh> firstText;
    sr::Ref<KolviEngine::TextMesh> secondText;
    int32_t firstLength = 0;
    int32_t secondLength = 0;
};

class IndexedRef final : public sr::Object
{
    KV_CLASS(IndexedRef, sr::Object)
public:
    IndexedRef() = default;
    IndexedRef(int32_t index, sr::Object* item) : index(index), item(item) {}
    int32_t index = 0;
    sr::Ref<sr::Object> item;
};

class RefWithIndex final : public sr::Object
{
    KV_CLASS(RefWithIndex, sr::Object)
public:
    RefWithIndex() = default;
    RefWithIndex(sr::Object* item, int32_t index) : item(item), index(index) {}
    sr::Ref<sr::Object> item;
    int32_t index = 0;
};
} // namespace Roulette

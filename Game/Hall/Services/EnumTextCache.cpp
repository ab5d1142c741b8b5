/*
 * Looks up a boxed value's display text in two steps: the value's class picks a map from the
 * cache, built if missing, and the value's member name picks the text from that map. The cache is
 * one process-wide table without a lock, which is why calls must stay on one thread. The name is
 * found from the raw number in the box, so its width and sign have to be restored first.
 */
#include "Game/Hall/Services/EnumTextCache.h"

#include "Game/Platform/Bridge/EnumDescription.h"
#include <cstring>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace GameHall
{
namespace
{
using TypeMaps = sr::Dictionary<sr::Ref<sr::Object>, sr::Ref<EnumTextCache::TextMap>>;

TypeMaps& Cache()
{
    static sr::StaticRef<TypeMaps> cache(sr::New<TypeMaps>().Detach());
    return *cache;
}

// The value's string form: its member name, or its number when no member has it.
std::string ValueText(const sr::ClassInfo& enumClass, sr::Object* boxedValue)
{
    int64_t value = 0;
    // Copies just the enumeration's own bytes; the rest of the zeroed value stays 0.
    std::memcpy(&value, sr::UnboxValue(boxedValue), size_t(enumClass.elementSize));
    // Signed underlying types (the even kinds from int8 to int64) are sign-extended.
    const bool isSigned = enumClass.enumBase && static_cast<int>(enumClass.enumBase->kind) % 2 == 0;
    if (isSigned && enumClass.elementSize < 8)
    {
        // For one byte the shift is 56: 0xFF moves to the top and comes back as -1. An unsigned
        // type skips this and keeps 255.
        const int shift = 64 - 8 * enumClass.elementSize;
        value = static_cast<int64_t>(static_cast<uint64_t>(value) << shift) >> shift;
    }
    const char* name = sr::EnumMemberName(enumClass, value);
    return name ? std::string(name) : std::to_string(value);
}
} // namespace

sr::Ref<EnumTextCache::TextMap> EnumTextCache::BuildTexts(sr::Object* enumType)
{
    sr::Ref<TextMap> texts = sr::New<TextMap>();
    // Added before it is filled, so a second build of the type fails here at once and leaves the
    // cached map untouched.
    Cache().Add(sr::Ref<sr::Object>(enumType), texts);
    const sr::ClassInfo* enumClass = sr::ClassFromTypeObject(enumType);
    for (const sr::FieldInfo* field : enumClass->fields)
        for (const sr::AttrEntry& attribute : field->attrs)
            if (sr::IsSubclassOf(attribute.cls, &GamePlatform::EnumDescription::Class()))
            {
                texts->Add(sr::String::FromUtf8(field->name),
                           static_cast<GamePlatform::EnumDescription*>(attribute.instance)->get_Text());
                // Stops at the first description, since adding the same member name again would
                // fail.
                break;
            }
    return texts;
}

sr::Ref<sr::String> EnumTextCache::GetText(sr::Object* boxedValue)
{
    if (!boxedValue)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object");
    const sr::ClassInfo& enumClass = *boxedValue->GetClass();
    sr::Object* type = sr::GetTypeObject(enumClass);
    sr::Ref<TextMap> texts;
    if (!Cache().TryGetValue(sr::Ref<sr::Object>(type), texts))
        texts = BuildTexts(type);
    const std::string name = ValueText(enumClass, boxedValue);
    sr::Ref<sr::String> text;
    if (texts->TryGetValue(sr::String::FromUtf8(name), text))
        return text;
    return sr::String::FromUtf8(name + " has no display text in " + sr::GetFullName(enumClass));
}
} // namespace GameHall

/*
 * Walks field metadata to refuse structures that hold references native code cannot take, and
 * converts strings to and from separately allocated native text.
 */
#include "Host/ScriptRuntime/Core/Marshal.h"

#include <cstring>
#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Metadata.h"

namespace sr {

namespace {

// A generic instance counts as a reference unless its class is known to be a value type, so one
// without a class is refused.
bool IsReferenceField(const TypeRef& type)
{
    switch (type.kind)
    {
    case TypeKind::Class:
    case TypeKind::Object:
    case TypeKind::SzArray: return true;
    case TypeKind::GenericInst: return !(type.cls && type.cls->isValueType);
    default: return false;
    }
}

void CheckFields(const ClassInfo& cls)
{
    if (cls.parent)
        CheckFields(*cls.parent);
    for (const FieldInfo* field : cls.fields)
    {
        if (field->IsStatic())
            continue;
        if (IsReferenceField(field->type))
            Throw<MarshalDirectiveException>(
                "Cannot marshal field '%s' of type '%s': Reference type field marshaling is not supported.",
                field->name, cls.name);
        // Enums are skipped because they cross as their number; other value types are searched to
        // any depth.
        if (field->type.kind == TypeKind::ValueType && field->type.cls && !field->type.cls->isEnum)
            CheckFields(*field->type.cls);
    }
}

} // namespace

void CheckStructureMarshalling(const ClassInfo& cls)
{
    CheckFields(cls);
}

char* StringToNativeText(const String* text)
{
    if (!text)
        return nullptr;
    const std::string utf8 = text->ToUtf8();
    // The extra byte holds the terminator. The array form of new must stay paired with the
    // delete[] in FreeNativeText.
    char* native = new char[utf8.size() + 1];
    std::memcpy(native, utf8.c_str(), utf8.size() + 1);
    return native;
}

Ref<String> NativeTextToString(const char* text)
{
    if (!text)
        return nullptr;
    return String::FromUtf8(text);
}

void FreeNativeText(char* text)
{
    delete[] text;
}

} // namespace sr

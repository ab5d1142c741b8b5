#pragma once
// Test helpers of the JSON transfers: building small trees and reading or writing one field.
#include <string>

#include "Runtime/Serialize/Json/JsonReadTransfer.h"
#include "Runtime/Serialize/Json/JsonValue.h"
#include "Runtime/Serialize/Json/JsonWriteTransfer.h"

inline JsonValueAllocator& TestJsonAllocator()
{
    static JsonValueAllocator allocator;
    return allocator;
}

inline JsonValue JsonObject()
{
    return JsonValue(rapidjson::kObjectType);
}
inline JsonValue JsonArray()
{
    return JsonValue(rapidjson::kArrayType);
}
inline JsonValue JsonString(const char* text)
{
    return JsonValue(text, TestJsonAllocator());
}
// Adds a member (a copy of the name) and gives the object back for chaining.
inline JsonValue& AddJsonMember(JsonValue& object, const char* name, JsonValue value)
{
    JsonValue key(name, TestJsonAllocator());
    object.AddMember(key, value, TestJsonAllocator());
    return object;
}
inline JsonValue& PushJson(JsonValue& array, JsonValue value)
{
    array.PushBack(value, TestJsonAllocator());
    return array;
}

// Reads the member "v" of {"v": node} into value (which keeps its start value when missing).
template <class T>
bool ReadJsonMember(JsonValue node, T& value, uint32_t metaFlags = 0, uint32_t transferFlags = 0)
{
    JsonValue root = JsonObject();
    AddJsonMember(root, "v", std::move(node));
    JsonReadTransfer reader(root, "Test", transferFlags);
    reader.Transfer(value, "v", metaFlags);
    return reader.DidReadLastField();
}

// Writes value as the member "v" of a new object and gives that member's node back.
template <class T>
JsonValue WriteJsonMember(T value, uint32_t metaFlags = 0, uint32_t transferFlags = 0)
{
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root, transferFlags);
    writer.Transfer(value, "v", metaFlags);
    return root.HasMember("v") ? JsonValue(root["v"], TestJsonAllocator()) : JsonValue();
}

template <class... Values>
JsonValue MakeJsonArray(Values&&... values)
{
    JsonValue array = JsonArray();
    (PushJson(array, JsonValue(std::forward<Values>(values))), ...);
    return array;
}

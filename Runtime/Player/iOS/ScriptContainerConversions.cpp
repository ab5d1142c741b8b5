/*
 * Converts values in both directions between the platform's std::any containers and script
 * objects. Each direction has one dispatcher that tests the value's type and calls a container
 * helper, which calls the dispatcher again for its elements, so nesting is followed to any depth.
 * An absent value is passed up as a null reference or an empty any, and the enclosing container
 * leaves it out. A type that neither direction knows raises the engine exception and ends the
 * whole conversion.
 */
#include "Runtime/Player/iOS/ScriptContainerConversions.h"

#include <cmath>
#include <string>

#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Host/Services/PlatformValues.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// Being noreturn, it can stand at the end of a function that returns a value.
[[noreturn]] void RaiseInvalidContainerValue()
{
    RaiseEngineException("Invalid key/value type.");
}

// The type code chooses both the boxed type and the field read: "c", "i" and "q" use the integer,
// "f" and "d" the real number. Another code gives null, which a surrounding container drops.
sr::Ref<sr::Object> NumberToScriptObject(const services::Number& number)
{
    if (number.typeCode == "c")
        return sr::BoxValue(number.integer != 0);
    if (number.typeCode == "i")
        return sr::BoxValue(int32_t(number.integer));
    if (number.typeCode == "q")
        return sr::BoxValue(number.integer);
    if (number.typeCode == "f")
        return sr::BoxValue(float(number.real));
    if (number.typeCode == "d")
        return sr::BoxValue(number.real);
    return nullptr;
}

template <class Pairs>
sr::Ref<sr::Object> PairsToHashtable(const Pairs& pairs)
{
    sr::Ref<sr::Hashtable> table = sr::New<sr::Hashtable>();
    for (const auto& [key, value] : pairs)
    {
        // The pointer form of any_cast gives null on a mismatch, so a key that is not a
        // std::string raises the engine's exception, not bad_any_cast.
        const std::string* text = std::any_cast<std::string>(&key);
        if (!text)
            RaiseInvalidContainerValue();
        if (sr::Ref<sr::Object> converted = PlatformValueToScriptObject(value))
            table->Add(sr::String::FromUtf8(*text), std::move(converted));
    }
    return table;
}

// The platform keys of a UserInfo are texts already; the pairs walk above takes them as any.
struct UserInfoPairs
{
    // Held by reference, so the dictionary must outlive the walk.
    const uikit::UserInfo& dictionary;
    struct Iterator
    {
        uikit::UserInfo::const_iterator at;
        // The key is copied into a new any at each step, while the value stays a reference into
        // the dictionary. The pair is a temporary that the loop's const reference keeps alive for
        // one pass.
        std::pair<std::any, const std::any&> operator*() const { return {std::any(at->first), at->second}; }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {dictionary.begin()}; }
    Iterator end() const { return {dictionary.end()}; }
};

// Elements that convert to null are skipped, so the list can be shorter than its input and later
// elements move up.
template <class Elements, class Convert>
sr::Ref<sr::Object> ElementsToArrayList(const Elements& elements, Convert convert)
{
    sr::Ref<sr::ArrayList> list = sr::New<sr::ArrayList>();
    for (const auto& element : elements)
        if (sr::Ref<sr::Object> converted = convert(element))
            list->Add(std::move(converted));
    return list;
}

bool IsBoxOf(sr::Object* object, const sr::ClassInfo& cls)
{
    // Compares class records by address, so only the exact class matches.
    return object->GetClass() == &cls;
}

std::any ListToPlatformValue(sr::IList& list)
{
    const int32_t count = list.get_Count();
    // The first element decides the form. A boxed byte makes the list a block of data, and then
    // each element must be one: 1, 2 and a text raises at the third. An empty list, or one that
    // starts with null, takes the general path below.
    if (count > 0 && list.get_Item(0) && IsBoxOf(list.get_Item(0).Get(), sr::ClassOf<uint8_t>()))
    {
        services::Data data{std::vector<uint8_t>(size_t(count), 0)};
        for (int32_t i = 0; i < count; ++i)
        {
            sr::Ref<sr::Object> item = list.get_Item(i);
            if (!item || !IsBoxOf(item.Get(), sr::ClassOf<uint8_t>()))
                RaiseInvalidContainerValue();
            data.bytes[size_t(i)] = sr::Unbox<uint8_t>(item.Get());
        }
        return data;
    }
    services::Array array;
    for (int32_t i = 0; i < count; ++i)
    {
        std::any converted = ScriptObjectToPlatformValue(list.get_Item(i).Get());
        // Null elements are left out, so three items with one null give an array of two.
        if (converted.has_value())
            array.push_back(std::move(converted));
    }
    return array;
}
} // namespace

sr::Ref<sr::Object> PlatformValueToScriptObject(const std::any& value)
{
    // any_cast matches the stored type exactly, so an empty any or a related type, such as a char
    // pointer in place of std::string, falls through to the exception at the end.
    if (const auto* dictionary = std::any_cast<uikit::UserInfo>(&value))
        return PairsToHashtable(UserInfoPairs{*dictionary});
    if (const auto* keyed = std::any_cast<services::KeyedDictionary>(&value))
        return PairsToHashtable(keyed->entries);
    if (const auto* array = std::any_cast<services::Array>(&value))
        return ElementsToArrayList(*array, [](const std::any& element) { return PlatformValueToScriptObject(element); });
    if (const auto* text = std::any_cast<std::string>(&value))
        return sr::String::FromUtf8(*text);
    // The bytes are boxed one by one; ListToPlatformValue recognises such a list and makes it data
    // again.
    if (const auto* data = std::any_cast<services::Data>(&value))
        return ElementsToArrayList(data->bytes, [](uint8_t byte) -> sr::Ref<sr::Object> { return sr::BoxValue(byte); });
    if (const auto* date = std::any_cast<services::Date>(&value))
    {
        // The platform's dates are absolute, so the script date is a UTC one: converting it back
        // through ToUniversalTime gives the same instant whatever the device's time zone.
        const int64_t ticks = int64_t(date->secondsSinceReferenceDate * 10000000.0) + kReferenceDateTicks;
        return sr::BoxValue(sr::DateTime::FromTicks(ticks, sr::DateTimeKind::Utc));
    }
    if (const auto* number = std::any_cast<services::Number>(&value))
        return NumberToScriptObject(*number);
    RaiseInvalidContainerValue();
}

sr::Ref<sr::Object> PlatformDictionaryToHashtable(const uikit::UserInfo* dictionary)
{
    // A null dictionary gives an empty table, not null.
    return dictionary ? PairsToHashtable(UserInfoPairs{*dictionary}) : sr::Ref<sr::Object>(sr::New<sr::Hashtable>());
}

std::any ScriptObjectToPlatformValue(sr::Object* object)
{
    // The empty any stands for null; lists and dictionaries test has_value and leave the entry
    // out.
    if (!object)
        return {};
    if (dynamic_cast<sr::IDictionary*>(object))
        return ScriptDictionaryToPlatformDictionary(object);
    if (auto* list = dynamic_cast<sr::IList*>(object))
        return ListToPlatformValue(*list);
    if (auto* text = dynamic_cast<sr::String*>(object))
        return text->ToUtf8();
    if (IsBoxOf(object, sr::ClassOf<sr::DateTime>()))
    {
        // The inverse of the date branch above, at 10000000 ticks a second: 15000000 ticks past
        // the reference date give 1.5 seconds. ToUniversalTime comes first because the platform's
        // date is absolute.
        const int64_t ticks = sr::Unbox<sr::DateTime>(object).ToUniversalTime().get_Ticks();
        return services::Date{double(ticks - kReferenceDateTicks) / 10000000.0};
    }
    if (IsBoxOf(object, sr::ClassOf<int32_t>()))
        return services::Number::Int32(sr::Unbox<int32_t>(object));
    if (IsBoxOf(object, sr::ClassOf<int64_t>()))
        return services::Number::Int64(sr::Unbox<int64_t>(object));
    if (IsBoxOf(object, sr::ClassOf<float>()))
        return services::Number::Float(sr::Unbox<float>(object));
    if (IsBoxOf(object, sr::ClassOf<double>()))
        return services::Number::Double(sr::Unbox<double>(object));
    if (IsBoxOf(object, sr::ClassOf<bool>()))
        return services::Number::Bool(sr::Unbox<bool>(object));
    // Reached by a boxed value of another type, such as a single byte outside a byte list.
    RaiseInvalidContainerValue();
}

uikit::UserInfo ScriptDictionaryToPlatformDictionary(sr::Object* dictionary)
{
    // The dispatcher lets any IDictionary through, but only a Hashtable is converted. Another
    // dictionary, or null passed in directly, raises.
    auto* table = dynamic_cast<sr::Hashtable*>(dictionary);
    if (!table)
        RaiseInvalidContainerValue();
    uikit::UserInfo result;
    table->ForEach([&](const sr::Ref<sr::Object>& key, const sr::Ref<sr::Object>& value) {
        auto* text = dynamic_cast<sr::String*>(key.Get());
        // Keys must be script strings, even where the value is null and would be left out.
        if (!text)
            RaiseInvalidContainerValue();
        std::any converted = ScriptObjectToPlatformValue(value.Get());
        // An entry with a null value is omitted together with its key.
        if (converted.has_value())
            result[text->ToUtf8()] = std::move(converted);
    });
    return result;
}

#pragma once
// What travels over the event bus: a key saying what happened (a boxed value of an enumeration:
// `EventId` for the core events, a game's own enumeration for its events), a log text, and a
// release step run after delivery, which is safe to run twice.
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Game/Core/Common/EnumNames.h"
#include "Game/Core/Events/EventId.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameCore
{
// A key object: the value boxed as its enumeration type, so keys match by type and value.
template<class E>
sr::Ref<sr::Object> EventKey(E value)
{
    static_assert(std::is_enum_v<E>, "event keys are enumeration values");
    return sr::BoxValue(value);
}

// The key of a fixed value, boxed once and kept for the process (immortal, as interned texts
// are): every event of a class answers the same key object, so delivering one boxes nothing.
template<auto Key>
sr::Object* FixedEventKey()
{
    static sr::Object* const key = [] {
        sr::Ref<sr::Object> boxed = EventKey(Key);
        sr::MakeImmortal(boxed.Get());
        return boxed.Detach();
    }();
    return key;
}

// The member name of a fixed key, looked up once: every event of a class logs the same name.
template<auto Key>
const std::string& FixedKeyName()
{
    static const std::string name = EnumName(Key);
    return name;
}

// Numbers in decimal with one space between them, joined on the stack: the fields' text of the
// events that carry numbers (the string returned takes a heap block only past the short-string
// room).
template<class... Numbers>
std::string SpacedNumbers(Numbers... numbers)
{
    static_assert((std::is_integral_v<Numbers> && ...));
    std::array<char, sizeof...(Numbers) * 21> text; // a sign and 20 digits at most, then a space
    char* end = text.data();
    char* const last = text.data() + text.size();
    const auto put = [&](auto number) {
        // The room is always there; the test against its end lets the compiler see it too.
        if (end != text.data() && end != last)
            *end++ = ' ';
        end = std::to_chars(end, last, number).ptr;
    };
    (put(numbers), ...);
    return std::string(text.data(), end);
}

class GameEvent : public sr::Object
{
    KV_CLASS(GameEvent, sr::Object)
public:
    virtual sr::Ref<sr::Object> GetKey() = 0;
    // The log text: the key's member name followed by the fields.
    virtual std::string Describe() = 0;
    // Releases what the event holds after delivery; nothing unless a class holds references.
    virtual void Dispose() {}
};

// The event as the class its key is posted with; another class is a programming error.
template<class Expected>
Expected& ExpectEvent(const sr::Ref<GameEvent>& event)
{
    auto* typed = dynamic_cast<Expected*>(event.Get());
    if (!typed)
        sr::Throw<sr::InvalidCastException>("Specified cast is not valid.");
    return *typed;
}

// An event of a fixed key of the enumeration E; Describe gives the key's name and the fields'
// text that `DescribeFields` adds.
template<class E, E Key>
class KeyedEvent : public GameEvent
{
public:
    static constexpr E kKey = Key;
    sr::Ref<sr::Object> GetKey() override { return FixedEventKey<Key>(); }
    std::string Describe() override
    {
        const std::string& name = FixedKeyName<Key>();
        const std::string fields = DescribeFields();
        if (fields.empty())
            return name;
        std::string text;
        text.reserve(name.size() + 1 + fields.size());
        return text.append(name).append(1, ' ').append(fields);
    }

protected:
    virtual std::string DescribeFields() { return {}; }
};

// An event of a fixed key carrying a copy of its record, taken when the event is built.
template<class E, E Key, class Record>
class KeyedRecordEvent : public KeyedEvent<E, Key>
{
public:
    using RecordType = Record;
    KeyedRecordEvent() = default;
    explicit KeyedRecordEvent(const Record& record) : Value(record) {}
    Record Value{};
};

// A final event class of a game's key: with a record (a copy of it) or with none.
#define KV_KEYED_RECORD_EVENT(Name, Enum, Key, Record)                                                                \
    class Name final : public ::GameCore::KeyedRecordEvent<Enum, Enum::Key, Record>                                   \
    {                                                                                                                 \
        KV_CLASS(Name, ::GameCore::GameEvent)                                                                         \
    public:                                                                                                           \
        using KeyedRecordEvent::KeyedRecordEvent;                                                                     \
    }
#define KV_KEYED_SIGNAL_EVENT(Name, Enum, Key)                                                                        \
    class Name final : public ::GameCore::KeyedEvent<Enum, Enum::Key>                                                 \
    {                                                                                                                 \
        KV_CLASS(Name, ::GameCore::GameEvent)                                                                         \
    }

// The base of the simple outcome events: `Success`, then `Message` (empty unless set).
class ResultEventBase : public GameEvent
{
    KV_CLASS(ResultEventBase, GameEvent)
public:
    bool Success = false;
    sr::Ref<sr::String> Message = sr::String::Empty();

    ResultEventBase() = default;
    ResultEventBase(bool success, sr::Ref<sr::String> message);
    void Dispose() override { Message = nullptr; }

protected:
    std::string DescribeResult() const;
};

template<EventId Key>
class ResultEvent : public ResultEventBase
{
public:
    static constexpr EventId kKey = Key;
    using ResultEventBase::ResultEventBase;
    sr::Ref<sr::Object> GetKey() override { return FixedEventKey<Key>(); }
    std::string Describe() override { return FixedKeyName<Key>() + " " + DescribeResult(); }
};
} // namespace GameCore

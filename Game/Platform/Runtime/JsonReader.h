#pragma once
// A lenient reader of JSON texts (the native side's replies, web answers, a few hall messages)
// into plain nested values. Most malformed input reads as null instead of raising; a "\u" escape
// that is not four hexadecimal digits raises System.FormatException. Text after the first value
// is ignored; containers nested deeper than the tokenizer's limit make the whole text null.
#include <compare>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <type_traits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Game/Platform/Runtime/JsonTokenizer.h"

namespace GamePlatform {

class JsonValue;
class JsonReader;

// The pieces that the blocks of one read document are made in: a document's texts, lists and
// objects cost a few allocations instead of one each, and its outermost list or object owns the
// pieces alone and frees them at once. Only the reader makes a store.
class JsonStore
{
public:
    struct Piece;

    // The first piece is sized for a text of `textUnits` read into values.
    explicit JsonStore(size_t textUnits);
    JsonStore(const JsonStore&) = delete;
    JsonStore& operator=(const JsonStore&) = delete;
    ~JsonStore() { Free(m_Pieces); }

    // Room for `bytes`, aligned to eight bytes, that lives as long as the pieces.
    void* Allocate(size_t bytes)
    {
        bytes = (bytes + 7) & ~size_t(7);
        if (size_t(m_End - m_Free) < bytes)
            return AllocateInNewPiece(bytes);
        void* const room = m_Free;
        m_Free += bytes;
        return room;
    }
    // Hands the pieces over; the store is empty after.
    Piece* Release() noexcept;
    static void Free(Piece* pieces) noexcept;

private:
    void* AllocateInNewPiece(size_t bytes);

    Piece* m_Pieces = nullptr;
    unsigned char* m_Free = nullptr;
    unsigned char* m_End = nullptr;
    size_t m_PieceBytes;
};

// A text in 16 bytes: up to seven units in place, a longer one in a block (its length, then its
// units) of its own, or in a read document's store. An object's keys are these; a value's text is
// kept the same way.
class JsonText
{
public:
    JsonText() noexcept = default;
    JsonText(std::u16string_view text) { Place(m_Storage, text); }
    JsonText(const std::u16string& text) : JsonText(std::u16string_view(text)) {}
    JsonText(const char16_t* text) : JsonText(std::u16string_view(text)) {}
    JsonText(const JsonText& other) { CopyInto(m_Storage, other.m_Storage); }
    JsonText(JsonText&& other) noexcept { MoveInto(m_Storage, other.m_Storage); }
    JsonText& operator=(const JsonText& other)
    {
        if (this != &other)
            *this = JsonText(other);
        return *this;
    }
    JsonText& operator=(JsonText&& other) noexcept
    {
        if (this != &other)
        {
            Release(m_Storage);
            MoveInto(m_Storage, other.m_Storage);
        }
        return *this;
    }
    ~JsonText() { Release(m_Storage); }

    std::u16string_view View() const { return ViewOf(m_Storage); }
    friend bool operator==(const JsonText& a, const JsonText& b) { return a.View() == b.View(); }
    friend auto operator<=>(const JsonText& a, const JsonText& b) { return a.View() <=> b.View(); }

private:
    friend class JsonValue;
    friend class JsonReader;

    // A key of a read document, its block in the document's store.
    JsonText(std::u16string_view text, JsonStore& store) { Place(m_Storage, text, &store); }

    // The 16 bytes: the first is the owner's (a value's kind), then the length in place, kInBlock
    // or kInStore, the units in place from the third byte, or from the ninth the block's address.
    struct Block
    {
        size_t length;
    };
    static constexpr size_t kInlineUnits = 7;
    static constexpr size_t kLengthByte = 1;
    static constexpr size_t kInlineStart = 2;
    static constexpr size_t kBlockStart = 8;
    static constexpr uint8_t kInStore = 0xFE;
    static constexpr uint8_t kInBlock = 0xFF;

    // A longer text goes into the store when there is one, else into a block of its own.
    static void Place(unsigned char* storage, std::u16string_view text, JsonStore* store = nullptr)
    {
        if (text.size() <= kInlineUnits)
        {
            storage[kLengthByte] = uint8_t(text.size());
            if (!text.empty()) // an empty view may hold no address, which memcpy may not be given
                std::memcpy(storage + kInlineStart, text.data(), text.size() * sizeof(char16_t));
        }
        else
            PlaceBlock(storage, text, store);
    }
    static void PlaceBlock(unsigned char* storage, std::u16string_view text, JsonStore* store);
    static std::u16string_view ViewOf(const unsigned char* storage)
    {
        if (storage[kLengthByte] < kInStore)
            return {reinterpret_cast<const char16_t*>(storage + kInlineStart), storage[kLengthByte]};
        const Block* block = *std::launder(reinterpret_cast<Block* const*>(storage + kBlockStart));
        return {reinterpret_cast<const char16_t*>(block + 1), block->length};
    }
    // A copy of a longer text has a block of its own.
    static void CopyInto(unsigned char* storage, const unsigned char* source)
    {
        if (source[kLengthByte] >= kInStore)
            PlaceBlock(storage, ViewOf(source), nullptr);
        else
            std::memcpy(storage + kLengthByte, source + kLengthByte, 16 - kLengthByte);
    }
    // Leaves the source an empty text in place.
    static void MoveInto(unsigned char* storage, unsigned char* source) noexcept
    {
        std::memcpy(storage + kLengthByte, source + kLengthByte, 16 - kLengthByte);
        source[kLengthByte] = 0;
    }
    static void Release(unsigned char* storage) noexcept
    {
        if (storage[kLengthByte] == kInBlock)
            ::operator delete(*std::launder(reinterpret_cast<Block**>(storage + kBlockStart)));
    }

    alignas(8) unsigned char m_Storage[16] = {};
};

// A list of values in one block (its header, then the values), owned alone or, in a read
// document, held in the document's store: an empty list costs no block.
class JsonArray
{
public:
    using const_iterator = const JsonValue*;

    JsonArray() = default;
    JsonArray(std::initializer_list<JsonValue> values);
    // The values, moved from.
    explicit JsonArray(std::span<JsonValue> values);
    JsonArray(const JsonArray& other);
    JsonArray(JsonArray&& other) noexcept : m_Block(std::exchange(other.m_Block, nullptr)) {}
    JsonArray& operator=(const JsonArray& other);
    JsonArray& operator=(JsonArray&& other) noexcept;
    ~JsonArray()
    {
        if (m_Block)
            Free(m_Block);
    }

    // These are defined below JsonValue, which the block's values need complete.
    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    const JsonValue& front() const;
    const JsonValue& back() const;
    const JsonValue& operator[](size_t index) const;
    bool operator==(const JsonArray& other) const;

private:
    friend class JsonValue;
    friend class JsonReader;

    // The values, moved from, in a block in the store.
    JsonArray(std::span<JsonValue> values, JsonStore& store);
    // This list, read last, takes the store's pieces and frees them when it goes.
    void HoldStore(JsonStore& store) noexcept;

    struct Block;
    static void Free(Block* block) noexcept;

    Block* m_Block = nullptr;
};

// An object's members in one block sorted by key, each key once: a read object costs one
// allocation instead of one a member, and a look-up is a binary search that builds no key text.
class JsonObject
{
public:
    using Member = std::pair<JsonText, JsonValue>;
    using const_iterator = const Member*;

    JsonObject() = default;
    // Of equal keys the first is kept, as when inserting them one by one.
    JsonObject(std::initializer_list<Member> members);
    JsonObject(const JsonObject& other);
    JsonObject(JsonObject&& other) noexcept : m_Block(std::exchange(other.m_Block, nullptr)) {}
    JsonObject& operator=(const JsonObject& other);
    JsonObject& operator=(JsonObject&& other) noexcept;
    ~JsonObject()
    {
        if (m_Block)
            Free(m_Block);
    }

    // The member's value, or null when there is no such key.
    const JsonValue* Find(std::u16string_view key) const;
    // These are defined below JsonValue, which the block's members need complete.
    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    bool operator==(const JsonObject& other) const;

private:
    friend class JsonValue;
    friend class JsonReader;

    enum class Keep
    {
        First,
        Last
    };
    // The members, moved from, in key order, each key once. The reader keeps the last of equal
    // keys, as a later member replaces one read before, and makes the block in its store.
    static JsonObject Sorted(std::span<Member> members, Keep keep, JsonStore* store);
    // This object, read last, takes the store's pieces and frees them when it goes.
    void HoldStore(JsonStore& store) noexcept;

    struct Block;
    static void Free(Block* block) noexcept;

    Block* m_Block = nullptr;
};

// One JSON value in 16 bytes: its kind, then a flag, an integer, a decimal, a text of up to seven
// units in place, or the block of a longer text, a list or an object. A value made in code owns
// its blocks alone; a read document's blocks are in its store, which its outermost value owns
// alone, and its parts are reached only as const (a part taken out is a copy in blocks of its
// own). Nothing is shared or counted, so a value, or a copy of any part, may be moved to another
// thread and dropped there.
class JsonValue
{
public:
    JsonValue() noexcept = default;
    JsonValue(bool flag) noexcept;
    JsonValue(int64_t integer) noexcept;
    JsonValue(double decimal) noexcept;
    JsonValue(std::u16string_view text)
    {
        JsonText::Place(m_Storage, text);
        m_Storage[0] = uint8_t(Kind::Text);
    }
    JsonValue(const std::u16string& text) : JsonValue(std::u16string_view(text)) {}
    JsonValue(const char16_t* text) : JsonValue(std::u16string_view(text)) {}
    JsonValue(JsonArray array) noexcept;
    JsonValue(JsonObject object) noexcept;
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue() { Release(); }

    bool IsNull() const { return KindHere() == Kind::Null; }
    // T is one of std::monostate (null), bool, int64_t, double, std::u16string, JsonArray and
    // JsonObject.
    template <class T>
    bool Is() const
    {
        return KindHere() == KindOf<T>();
    }
    // The value as T (not a text: see AsText), or null when it holds another kind.
    template <class T>
    const T* As() const
    {
        static_assert(!std::is_same_v<T, std::u16string>, "a text is read with AsText");
        return Is<T>() ? &Payload<T>() : nullptr;
    }
    // The text, or none when this holds another kind. The view lives as long as this value.
    std::optional<std::u16string_view> AsText() const;
    // The member of an object, or null when this is no object or has no such key.
    const JsonValue* Find(std::u16string_view key) const;
    // The text of a string member, or the empty text.
    std::u16string StringAt(std::u16string_view key) const;

    bool operator==(const JsonValue& other) const;

private:
    friend class JsonReader;

    // A text of a read document, in the document's store when it is longer than fits in place.
    JsonValue(std::u16string_view text, JsonStore& store)
    {
        JsonText::Place(m_Storage, text, &store);
        m_Storage[0] = uint8_t(Kind::Text);
    }
    // The outermost value of a read document: a list or an object takes the store's pieces, a
    // text in the store becomes one of its own.
    void HoldStore(JsonStore& store);

    enum class Kind : uint8_t
    {
        Null,
        Boolean,
        Integer,
        Decimal,
        Text,
        Array,
        Object
    };
    template <class T>
    static constexpr Kind KindOf()
    {
        if constexpr (std::is_same_v<T, std::monostate>)
            return Kind::Null;
        else if constexpr (std::is_same_v<T, bool>)
            return Kind::Boolean;
        else if constexpr (std::is_same_v<T, int64_t>)
            return Kind::Integer;
        else if constexpr (std::is_same_v<T, double>)
            return Kind::Decimal;
        else if constexpr (std::is_same_v<T, std::u16string>)
            return Kind::Text;
        else if constexpr (std::is_same_v<T, JsonArray>)
            return Kind::Array;
        else
        {
            static_assert(std::is_same_v<T, JsonObject>, "no JSON kind");
            return Kind::Object;
        }
    }

    // The bytes: the kind, then a text as JsonText keeps it, or from the ninth byte the payload.
    static constexpr size_t kPayloadStart = 8;

    Kind KindHere() const { return Kind(m_Storage[0]); }
    template <class T>
    T& Payload()
    {
        return *std::launder(reinterpret_cast<T*>(m_Storage + kPayloadStart));
    }
    template <class T>
    const T& Payload() const
    {
        return *std::launder(reinterpret_cast<const T*>(m_Storage + kPayloadStart));
    }
    // Takes other's value, leaving it null; this holds nothing before.
    void TakeFrom(JsonValue& other) noexcept;
    void CopyFrom(const JsonValue& other);
    // Frees what this owns; its bytes are left as they were.
    void Release() noexcept;

    alignas(8) unsigned char m_Storage[16] = {};
};
static_assert(sizeof(JsonValue) == 16, "a value is a kind and one word");

class JsonReader
{
public:
    // Null for a missing text (a null pointer), an empty one, or one whose first value fails.
    static JsonValue Parse(const std::u16string* text);
    static JsonValue Parse(std::u16string_view text);

private:
    // The reader's white space, words and escapes (JsonReader.cpp).
    struct Dialect;

    explicit JsonReader(std::u16string_view text) : m_Tokens(text), m_Store(text.size()) {}

    JsonToken NextToken();
    JsonValue ParseValue(JsonToken token);
    // Reads the value of the token and makes it with `place(arguments of a JsonValue)`, so that a
    // scalar is made where it is kept instead of being moved there.
    template <class Place>
    void PlaceValue(JsonToken token, Place&& place);
    template <class Place>
    void PlaceNumber(Place&& place);
    JsonValue ParseObject();
    JsonValue ParseArray();

    JsonTokenizer<Dialect> m_Tokens;
    // The document's blocks; it outlives the pending values below, which may point into it.
    JsonStore m_Store;
    // The strings with escapes are decoded here, one buffer for the whole text.
    std::u16string m_Decoded;
    // The elements of the arrays and the members of the objects being read, innermost last.
    std::vector<JsonValue> m_PendingElements;
    std::vector<JsonObject::Member> m_PendingMembers;
};

} // namespace GamePlatform

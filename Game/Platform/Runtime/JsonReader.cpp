#include "Game/Platform/Runtime/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <iterator>
#include <tuple>

namespace GamePlatform {
namespace {

// A pending stack starts with room for a small document's containers at its first use, instead
// of growing there from one.
constexpr size_t kFirstPendingRoom = 32;

// A decimal number with an optional sign, fraction and exponent; at least one digit before the
// exponent.
bool IsDecimalNumber(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

// The order of `std::u16string`'s `<`, decided inline at the first differing character (keys
// mostly differ in their first).
bool KeyLess(std::u16string_view a, std::u16string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return a.size() < b.size();
}

} // namespace

// The runtime's white space; a word ends at white space, a structural character or a quote;
// "\u" escapes are decoded.
struct JsonReader::Dialect
{
    static bool IsWhiteSpace(char16_t c)
    {
        // Nearly every character of a text is a visible one below the first wide space: one test
        // decides it.
        if (char16_t(c - 0x21) < 0x85 - 0x21)
            return false;
        if (c <= 0x20)
            return c == 0x20 || (c >= 0x09 && c <= 0x0D);
        return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
               c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }
    static bool IsWordCharacter(char16_t c)
    {
        switch (c)
        {
        case u'{': case u'}': case u'[': case u']': case u',': case u':': case u'"':
            return false;
        default:
            return !IsWhiteSpace(c);
        }
    }
    static constexpr bool kKeywordsAreWholeWords = true;
    static constexpr bool kDecodesUnicodeEscapes = true;
    static constexpr std::u16string_view kUnicodeEscapePrefix = {};
    static constexpr std::u16string_view kUnicodeEscapeSuffix = {};
};

struct JsonStore::Piece
{
    Piece* next;
};

namespace {

// A store's pieces: the first sized for its text, each next one twice the last up to the
// largest; a block of more than a quarter piece gets a piece of its own.
constexpr size_t kSmallestPiece = 256;
constexpr size_t kLargestPiece = 32 * 1024;

} // namespace

JsonStore::JsonStore(size_t textUnits)
    : m_PieceBytes(std::clamp(textUnits * 2 * sizeof(char16_t), kSmallestPiece, kLargestPiece))
{
}

void* JsonStore::AllocateInNewPiece(size_t bytes)
{
    if (m_Pieces && bytes > m_PieceBytes / 4)
    {
        // Behind the current piece, whose room stays in use.
        Piece* const own = new (::operator new(sizeof(Piece) + bytes)) Piece{m_Pieces->next};
        m_Pieces->next = own;
        return own + 1;
    }
    const size_t pieceBytes = std::max(m_PieceBytes, sizeof(Piece) + bytes);
    m_Pieces = new (::operator new(pieceBytes)) Piece{m_Pieces};
    m_Free = reinterpret_cast<unsigned char*>(m_Pieces + 1) + bytes;
    m_End = reinterpret_cast<unsigned char*>(m_Pieces) + pieceBytes;
    m_PieceBytes = std::min(m_PieceBytes * 2, kLargestPiece);
    return m_Pieces + 1;
}

JsonStore::Piece* JsonStore::Release() noexcept
{
    m_Free = m_End = nullptr;
    return std::exchange(m_Pieces, nullptr);
}

void JsonStore::Free(Piece* pieces) noexcept
{
    while (pieces)
        ::operator delete(std::exchange(pieces, pieces->next));
}

namespace {

// How a list's or an object's block is held: alone by its value, in a read document's store, or
// in a store it owns as the document's outermost value.
enum class Holding : uint32_t
{
    Alone,
    InStore,
    OwnsStore
};

// The header of a list's or an object's block; the items follow it. The count grows as the items
// are made, so a block freed half made frees what it holds.
struct BlockHeader
{
    size_t size;
    Holding holding;
    JsonStore::Piece* pieces;
};

template <class Item, class Block>
Item* ItemsOf(Block* block)
{
    static_assert(sizeof(Block) % alignof(Item) == 0, "the items follow the header aligned");
    return std::launder(reinterpret_cast<Item*>(block + 1));
}

template <class Item, class Block>
Block* AllocateBlock(size_t capacity, JsonStore* store)
{
    const size_t bytes = sizeof(Block) + capacity * sizeof(Item);
    if (store)
        return new (store->Allocate(bytes)) Block{{0, Holding::InStore, nullptr}};
    return new (::operator new(bytes)) Block{{0, Holding::Alone, nullptr}};
}

template <class Item, class Block>
void FreeBlock(Block* block) noexcept
{
    switch (block->holding)
    {
    case Holding::Alone:
        std::destroy_n(ItemsOf<Item>(block), block->size);
        ::operator delete(block);
        break;
    case Holding::InStore:
        // Its items are the store's too: the store frees them all at once.
        break;
    case Holding::OwnsStore:
        JsonStore::Free(block->pieces);
        break;
    }
}

template <class Block>
void HoldStoreIn(Block* block, JsonStore& store) noexcept
{
    if (block)
    {
        block->holding = Holding::OwnsStore;
        block->pieces = store.Release();
    }
}

// A block being filled: freed with what it holds if making an item throws.
template <class Item, class Block>
class BlockInTheMaking
{
public:
    BlockInTheMaking(size_t capacity, JsonStore* store)
        : m_Block(capacity ? AllocateBlock<Item, Block>(capacity, store) : nullptr)
    {
    }
    BlockInTheMaking(const BlockInTheMaking&) = delete;
    BlockInTheMaking& operator=(const BlockInTheMaking&) = delete;
    ~BlockInTheMaking()
    {
        if (m_Block)
            FreeBlock<Item>(m_Block);
    }

    template <class... Arguments>
    void Add(Arguments&&... arguments)
    {
        new (ItemsOf<Item>(m_Block) + m_Block->size) Item(std::forward<Arguments>(arguments)...);
        ++m_Block->size;
    }
    Block* Release() { return std::exchange(m_Block, nullptr); }

private:
    Block* m_Block;
};

} // namespace

struct JsonArray::Block : BlockHeader
{
};

struct JsonObject::Block : BlockHeader
{
};

void JsonText::PlaceBlock(unsigned char* storage, std::u16string_view text, JsonStore* store)
{
    const size_t bytes = sizeof(Block) + text.size() * sizeof(char16_t);
    Block* const block = new (store ? store->Allocate(bytes) : ::operator new(bytes)) Block{text.size()};
    std::memcpy(block + 1, text.data(), text.size() * sizeof(char16_t));
    storage[kLengthByte] = store ? kInStore : kInBlock;
    new (storage + kBlockStart) Block*(block);
}

JsonArray::JsonArray(std::initializer_list<JsonValue> values)
{
    BlockInTheMaking<JsonValue, Block> made(values.size(), nullptr);
    for (const JsonValue& value : values)
        made.Add(value);
    m_Block = made.Release();
}

JsonArray::JsonArray(std::span<JsonValue> values)
{
    BlockInTheMaking<JsonValue, Block> made(values.size(), nullptr);
    for (JsonValue& value : values)
        made.Add(std::move(value));
    m_Block = made.Release();
}

JsonArray::JsonArray(std::span<JsonValue> values, JsonStore& store)
{
    BlockInTheMaking<JsonValue, Block> made(values.size(), &store);
    for (JsonValue& value : values)
        made.Add(std::move(value));
    m_Block = made.Release();
}

void JsonArray::HoldStore(JsonStore& store) noexcept { HoldStoreIn(m_Block, store); }

JsonArray::JsonArray(const JsonArray& other)
{
    BlockInTheMaking<JsonValue, Block> made(other.size(), nullptr);
    for (const JsonValue& value : other)
        made.Add(value);
    m_Block = made.Release();
}

JsonArray& JsonArray::operator=(const JsonArray& other)
{
    if (this != &other)
        *this = JsonArray(other);
    return *this;
}

JsonArray& JsonArray::operator=(JsonArray&& other) noexcept
{
    Block* const old = std::exchange(m_Block, std::exchange(other.m_Block, nullptr));
    if (old)
        Free(old);
    return *this;
}

void JsonArray::Free(Block* block) noexcept { FreeBlock<JsonValue>(block); }

JsonArray::const_iterator JsonArray::begin() const { return m_Block ? ItemsOf<JsonValue>(m_Block) : nullptr; }
JsonArray::const_iterator JsonArray::end() const { return m_Block ? ItemsOf<JsonValue>(m_Block) + m_Block->size : nullptr; }
size_t JsonArray::size() const { return m_Block ? m_Block->size : 0; }
const JsonValue& JsonArray::front() const { return *begin(); }
const JsonValue& JsonArray::back() const { return end()[-1]; }
const JsonValue& JsonArray::operator[](size_t index) const { return begin()[index]; }

bool JsonArray::operator==(const JsonArray& other) const
{
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

JsonObject::JsonObject(std::initializer_list<Member> members)
{
    std::vector<Member> copies(members);
    *this = Sorted(copies, Keep::First, nullptr);
}

void JsonObject::HoldStore(JsonStore& store) noexcept { HoldStoreIn(m_Block, store); }

JsonObject::JsonObject(const JsonObject& other)
{
    BlockInTheMaking<Member, Block> made(other.size(), nullptr);
    for (const Member& member : other)
        made.Add(member);
    m_Block = made.Release();
}

JsonObject& JsonObject::operator=(const JsonObject& other)
{
    if (this != &other)
        *this = JsonObject(other);
    return *this;
}

JsonObject& JsonObject::operator=(JsonObject&& other) noexcept
{
    Block* const old = std::exchange(m_Block, std::exchange(other.m_Block, nullptr));
    if (old)
        Free(old);
    return *this;
}

void JsonObject::Free(Block* block) noexcept { FreeBlock<Member>(block); }

JsonObject::const_iterator JsonObject::begin() const { return m_Block ? ItemsOf<Member>(m_Block) : nullptr; }
JsonObject::const_iterator JsonObject::end() const { return m_Block ? ItemsOf<Member>(m_Block) + m_Block->size : nullptr; }
size_t JsonObject::size() const { return m_Block ? m_Block->size : 0; }

bool JsonObject::operator==(const JsonObject& other) const
{
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

JsonObject JsonObject::Sorted(std::span<Member> members, Keep keep, JsonStore* store)
{
    // The positions are sorted, not the members, so that each member is moved once, into its
    // place. Stable, so that of equal keys the text's order decides which is kept. Objects are
    // mostly small: their positions are sorted in place without allocating.
    constexpr size_t kInPlaceLimit = 32;
    uint32_t inPlace[kInPlaceLimit];
    std::vector<uint32_t> allocated;
    uint32_t* order = inPlace;
    if (members.size() > kInPlaceLimit)
    {
        allocated.resize(members.size());
        order = allocated.data();
    }
    const uint32_t count = uint32_t(members.size());
    for (uint32_t i = 0; i < count; ++i)
        order[i] = i;
    const auto byKey = [&](uint32_t a, uint32_t b) { return KeyLess(members[a].first.View(), members[b].first.View()); };
    if (count <= kInPlaceLimit)
        for (uint32_t i = 1; i < count; ++i)
        {
            const uint32_t moving = order[i];
            uint32_t hole = i;
            for (; hole > 0 && byKey(moving, order[hole - 1]); --hole)
                order[hole] = order[hole - 1];
            order[hole] = moving;
        }
    else
        std::stable_sort(order, order + count, byKey);

    // Room for every member: equal keys are rare, and the few slots they leave are not worth a
    // second pass.
    BlockInTheMaking<Member, Block> made(count, store);
    for (uint32_t i = 0; i < count;)
    {
        uint32_t runEnd = i + 1;
        while (runEnd < count && !KeyLess(members[order[i]].first.View(), members[order[runEnd]].first.View()))
            ++runEnd;
        made.Add(std::move(members[order[keep == Keep::First ? i : runEnd - 1]]));
        i = runEnd;
    }
    JsonObject object;
    object.m_Block = made.Release();
    return object;
}

const JsonValue* JsonObject::Find(std::u16string_view key) const
{
    const auto found = std::lower_bound(begin(), end(), key,
                                        [](const Member& member, std::u16string_view k) { return KeyLess(member.first.View(), k); });
    return found != end() && found->first.View() == key ? &found->second : nullptr;
}

JsonValue::JsonValue(bool flag) noexcept
{
    m_Storage[0] = uint8_t(Kind::Boolean);
    new (m_Storage + kPayloadStart) bool(flag);
}

JsonValue::JsonValue(int64_t integer) noexcept
{
    m_Storage[0] = uint8_t(Kind::Integer);
    new (m_Storage + kPayloadStart) int64_t(integer);
}

JsonValue::JsonValue(double decimal) noexcept
{
    m_Storage[0] = uint8_t(Kind::Decimal);
    new (m_Storage + kPayloadStart) double(decimal);
}

JsonValue::JsonValue(JsonArray array) noexcept
{
    m_Storage[0] = uint8_t(Kind::Array);
    new (m_Storage + kPayloadStart) JsonArray(std::move(array));
}

JsonValue::JsonValue(JsonObject object) noexcept
{
    m_Storage[0] = uint8_t(Kind::Object);
    new (m_Storage + kPayloadStart) JsonObject(std::move(object));
}

JsonValue::JsonValue(const JsonValue& other) { CopyFrom(other); }

JsonValue::JsonValue(JsonValue&& other) noexcept { TakeFrom(other); }

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    // Copied first: other may be a part of this value.
    JsonValue copy(other);
    Release();
    TakeFrom(copy);
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept
{
    if (this != &other)
    {
        JsonValue taken(std::move(other));
        Release();
        TakeFrom(taken);
    }
    return *this;
}

void JsonValue::TakeFrom(JsonValue& other) noexcept
{
    switch (other.KindHere())
    {
    case Kind::Array:
        m_Storage[0] = uint8_t(Kind::Array);
        new (m_Storage + kPayloadStart) JsonArray(std::move(other.Payload<JsonArray>()));
        other.Payload<JsonArray>().~JsonArray();
        break;
    case Kind::Object:
        m_Storage[0] = uint8_t(Kind::Object);
        new (m_Storage + kPayloadStart) JsonObject(std::move(other.Payload<JsonObject>()));
        other.Payload<JsonObject>().~JsonObject();
        break;
    default:
        // A scalar, or a text in place or the pointer to its block.
        std::memcpy(m_Storage, other.m_Storage, sizeof m_Storage);
        break;
    }
    other.m_Storage[0] = uint8_t(Kind::Null);
}

void JsonValue::CopyFrom(const JsonValue& other)
{
    switch (other.KindHere())
    {
    case Kind::Text:
        JsonText::CopyInto(m_Storage, other.m_Storage);
        m_Storage[0] = uint8_t(Kind::Text);
        return;
    case Kind::Array:
        new (m_Storage + kPayloadStart) JsonArray(other.Payload<JsonArray>());
        m_Storage[0] = uint8_t(Kind::Array);
        return;
    case Kind::Object:
        new (m_Storage + kPayloadStart) JsonObject(other.Payload<JsonObject>());
        m_Storage[0] = uint8_t(Kind::Object);
        return;
    default:
        break;
    }
    std::memcpy(m_Storage, other.m_Storage, sizeof m_Storage);
}

void JsonValue::Release() noexcept
{
    switch (KindHere())
    {
    case Kind::Text:
        JsonText::Release(m_Storage);
        break;
    case Kind::Array:
        Payload<JsonArray>().~JsonArray();
        break;
    case Kind::Object:
        Payload<JsonObject>().~JsonObject();
        break;
    default:
        break;
    }
}

void JsonValue::HoldStore(JsonStore& store)
{
    switch (KindHere())
    {
    case Kind::Text:
        // The store goes with the reader: a longer text is copied into a block of its own.
        if (m_Storage[JsonText::kLengthByte] == JsonText::kInStore)
            JsonText::PlaceBlock(m_Storage, JsonText::ViewOf(m_Storage), nullptr);
        break;
    case Kind::Array:
        Payload<JsonArray>().HoldStore(store);
        break;
    case Kind::Object:
        Payload<JsonObject>().HoldStore(store);
        break;
    default:
        break;
    }
}

std::optional<std::u16string_view> JsonValue::AsText() const
{
    if (KindHere() != Kind::Text)
        return std::nullopt;
    return JsonText::ViewOf(m_Storage);
}

bool JsonValue::operator==(const JsonValue& other) const
{
    if (KindHere() != other.KindHere())
        return false;
    switch (KindHere())
    {
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return Payload<bool>() == other.Payload<bool>();
    case Kind::Integer:
        return Payload<int64_t>() == other.Payload<int64_t>();
    case Kind::Decimal:
        return Payload<double>() == other.Payload<double>();
    case Kind::Text:
        return *AsText() == *other.AsText();
    case Kind::Array:
        return Payload<JsonArray>() == other.Payload<JsonArray>();
    case Kind::Object:
        return Payload<JsonObject>() == other.Payload<JsonObject>();
    }
    return false;
}

const JsonValue* JsonValue::Find(std::u16string_view key) const
{
    const JsonObject* object = As<JsonObject>();
    return object ? object->Find(key) : nullptr;
}

std::u16string JsonValue::StringAt(std::u16string_view key) const
{
    const JsonValue* member = Find(key);
    const std::optional<std::u16string_view> text = member ? member->AsText() : std::nullopt;
    return text ? std::u16string(*text) : std::u16string();
}

[[gnu::always_inline]] inline JsonToken JsonReader::NextToken()
{
    // Closing brackets, commas and keywords are consumed on sight; the openers, colons, strings
    // and numbers by what reads them; an unknown word goes with its token.
    constexpr unsigned kConsumedOnSight = 1u << unsigned(JsonToken::ObjectClose) | 1u << unsigned(JsonToken::ArrayClose) |
                                          1u << unsigned(JsonToken::Comma) | 1u << unsigned(JsonToken::True) |
                                          1u << unsigned(JsonToken::False) | 1u << unsigned(JsonToken::Null);
    const JsonToken token = m_Tokens.SkipToToken();
    if (token == JsonToken::None)
        m_Tokens.ReadWord();
    else if (kConsumedOnSight & 1u << unsigned(token))
        m_Tokens.Take(token);
    return token;
}

JsonValue JsonReader::Parse(const std::u16string* text)
{
    return text ? Parse(std::u16string_view(*text)) : JsonValue();
}

JsonValue JsonReader::Parse(std::u16string_view text)
{
    JsonReader reader(text);
    JsonValue value = reader.ParseValue(reader.NextToken());
    value.HoldStore(reader.m_Store);
    return value;
}

template <class Place>
void JsonReader::PlaceValue(JsonToken token, Place&& place)
{
    switch (token)
    {
    case JsonToken::ObjectOpen:
        return place(ParseObject());
    case JsonToken::ArrayOpen:
        return place(ParseArray());
    case JsonToken::String:
        return place(JsonValue(m_Tokens.ReadString(m_Decoded).text, m_Store));
    case JsonToken::Number:
        return PlaceNumber(place);
    case JsonToken::True:
    case JsonToken::False:
        return place(token == JsonToken::True);
    default:
        return place();
    }
}

JsonValue JsonReader::ParseValue(JsonToken token)
{
    JsonValue value;
    PlaceValue(token, [&](auto&&... arguments) {
        if constexpr (sizeof...(arguments) > 0)
            value = JsonValue(std::forward<decltype(arguments)>(arguments)...);
    });
    return value;
}

JsonValue JsonReader::ParseObject()
{
    const JsonTokenizer<Dialect>::Nesting nesting(m_Tokens);
    if (!nesting.Entered())
        return {};
    m_Tokens.Take(JsonToken::ObjectOpen);
    // The members wait on the reader's one stack like an array's elements.
    if (m_PendingMembers.capacity() == 0)
        m_PendingMembers.reserve(kFirstPendingRoom);
    const size_t first = m_PendingMembers.size();
    for (;;)
    {
        const JsonToken token = NextToken();
        if (token == JsonToken::None)
        {
            m_PendingMembers.resize(first);
            return {};
        }
        if (token == JsonToken::Comma)
            continue;
        if (token == JsonToken::ObjectClose)
        {
            JsonObject object = JsonObject::Sorted(std::span(m_PendingMembers).subspan(first), JsonObject::Keep::Last, &m_Store);
            m_PendingMembers.resize(first);
            return object;
        }
        // Made before the value is read, whose strings are decoded into the same buffer.
        JsonText key(m_Tokens.ReadString(m_Decoded).text, m_Store);
        if (NextToken() != JsonToken::Colon)
        {
            m_PendingMembers.resize(first);
            return {};
        }
        m_Tokens.Take(JsonToken::Colon);
        PlaceValue(NextToken(), [&](auto&&... arguments) {
            m_PendingMembers.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                                          std::forward_as_tuple(std::forward<decltype(arguments)>(arguments)...));
        });
    }
}

JsonValue JsonReader::ParseArray()
{
    const JsonTokenizer<Dialect>::Nesting nesting(m_Tokens);
    if (!nesting.Entered())
        return {};
    m_Tokens.Take(JsonToken::ArrayOpen);
    // The elements wait on the reader's one stack (nested arrays above them), so each list is
    // allocated once at its final size instead of growing.
    if (m_PendingElements.capacity() == 0)
        m_PendingElements.reserve(kFirstPendingRoom);
    const size_t first = m_PendingElements.size();
    for (;;)
    {
        const JsonToken token = NextToken();
        if (token == JsonToken::None || token == JsonToken::Colon)
        {
            m_PendingElements.resize(first);
            return {};
        }
        if (token == JsonToken::Comma)
            continue;
        if (token == JsonToken::ArrayClose)
        {
            JsonArray array{std::span(m_PendingElements).subspan(first), m_Store};
            m_PendingElements.resize(first);
            return array;
        }
        PlaceValue(token, [&](auto&&... arguments) {
            m_PendingElements.emplace_back(std::forward<decltype(arguments)>(arguments)...);
        });
    }
}

template <class Place>
void JsonReader::PlaceNumber(Place&& place)
{
    const std::u16string_view text = m_Tokens.ReadWord();
    // Most numbers are short integers: read in place, they need no narrow copy.
    constexpr size_t kAlwaysFittingDigits = 18;
    const size_t digitsStart = !text.empty() && text[0] == u'-' ? 1 : 0;
    if (text.size() > digitsStart && text.size() - digitsStart <= kAlwaysFittingDigits &&
        std::all_of(text.begin() + ptrdiff_t(digitsStart), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    {
        int64_t integer = 0;
        for (size_t i = digitsStart; i < text.size(); ++i)
            integer = integer * 10 + (text[i] - u'0');
        return place(digitsStart ? -integer : integer);
    }
    // Every word without a point that the plain form takes is read as an integer above.
    double value = 0.0;
    if (ParsePlainJsonDecimal(text, value))
        return place(value);
    const std::string word = JsonAsciiWord(text);
    if (word.find('.') == std::string::npos)
    {
        int64_t integer = 0;
        const char* first = word.data() + (word.size() > 1 && word[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(first, word.data() + word.size(), integer);
        if (word.empty() || error != std::errc() || end != word.data() + word.size())
            integer = 0;
        return place(integer);
    }
    if (!IsDecimalNumber(word) || !ParseJsonDouble(word, value))
        value = 0.0;
    place(value);
}

} // namespace GamePlatform

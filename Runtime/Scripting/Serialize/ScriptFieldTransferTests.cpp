/*
 * Tests how script object fields move into and out of JSON trees and binary streams by way of
 * per-class command lists. Script types are registered first, since the list builders work from
 * that class data; a fixture then loads the assemblies and builds sample objects. Most tests fill
 * a Holder or Packed, write it, read it back into a new object and compare, while others feed
 * hand-made JSON or bytes to the reader. Serialization callbacks record themselves in the global
 * g_Calls, which is how the tests check their order against the field reads. Binary transfers need
 * a root with a Transfer method, so those tests wrap their object in ScriptFieldsRoot, while JSON
 * tests pass the object directly.
 */
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "ScriptAPI/ScriptTypes.h"

#include "Runtime/Scripting/Serialize/ScriptFieldTestTypes.h"

namespace JsonScriptTestTypes
{
KV_REFLECT(Texture, "JsonScriptTest", "Texture", kEngineImage) {}
KV_ENUM(Suit, "Game", "Suit", kGameImage)
{
    e.Member("Hearts", Suit::Hearts);
    e.Member("Spades", Suit::Spades);
}
KV_ENUM(Small, "Game", "Small", kGameImage)
{
    e.Member("A", Small::A);
    e.Member("B", Small::B);
}
// Holder's narrow field is the rejected enum case: each list builder logs it as unsupported and
// leaves it out, while the fields of type Suit and Small are carried through the round trips.
KV_ENUM(Narrow, "Game", "Narrow", kGameImage)
{
    e.Member("X", Narrow::X);
}
KV_STRUCT(Inner, "Game", "Inner", kGameImage)
{
    KV_F(count);
    KV_F(weight);
    // Of the types registered here, those nested inside others (Inner, Leaf, ChainA and ChainB)
    // carry this flag. Holder, Packed and StyleHolder serve as transfer roots without it, and the
    // fields of HolderBase are still listed for Holder.
    b.Flags(sr::kTypeSerializable);
}
KV_REFLECT(Leaf, "Game", "Leaf", kGameImage)
{
    KV_F(label);
    KV_F(value);
    // Implementing the receiver puts a callback command into the class's list. For Leaf that makes
    // three commands, the callback plus label and value, which the childCount check relies on.
    b.Implements<ISerializationCallbackReceiver>();
    b.Flags(sr::kTypeSerializable);
}
KV_REFLECT(HolderBase, "Game", "HolderBase", kGameImage)
{
    KV_F(baseValue);
}
KV_REFLECT(Holder, "Game", "Holder", kGameImage)
{
    KV_F(flag);
    KV_F(letter);
    KV_F(i1);
    KV_F(u1);
    KV_F(i2);
    KV_F(u2);
    KV_F(i4);
    KV_F(u4);
    KV_F(i8);
    KV_F(u8);
    KV_F(r4);
    KV_F(r8);
    KV_F(text);
    KV_F(position);
    KV_F(suit);
    KV_F(small);
    KV_F(narrow);
    KV_F(inner);
    KV_F(leaf);
    // MakeFilledHolder leaves this one null, so that the round trips also cover a nested object
    // that has to be created. Its value of 0 is what produces "after leaf 0" in the expected
    // calls.
    KV_F(emptyLeaf);
    KV_F(numbers);
    KV_F(flags);
    KV_F(names);
    KV_F(points);
    KV_F(scores);
    KV_F(leaves);
    KV_F(inners);
    KV_F(texture);
    KV_F(textures);
    KV_F(curve);
    KV_F(nullCurve);
    KV_F(offsets);
    // These three fields cover the selection rules: a private field is left out, a private field
    // with SerializeField is kept, and a field marked NonSerialized is left out.
    KV_F(hidden).Private();
    KV_F(kept).Private().Attr<SerializeField>();
    KV_F(skipped).NonSerialized();
    // Registered like an ordinary field, yet the list test expects it to be absent from the
    // commands.
    KV_F(self);
    b.Implements<ISerializationCallbackReceiver>();
}
// A skin's kind of field: styles, whose stored form is the engine record behind them.
class StyleHolder : public sr::Object
{
    KV_CLASS(StyleHolder, sr::Object)
public:
    Ref<KolviEngine::GUIStyle> style;
    Ref<KolviEngine::GUIStyle> nullStyle;
};
KV_REFLECT(StyleHolder, "Game", "StyleHolder", kGameImage)
{
    KV_F(style);
    KV_F(nullStyle);
}
// The binary tests spell out the bytes of this class by hand in the order flag, count, text,
// bytes, ratio. Adding, moving or retyping a field means reworking those byte vectors.
KV_REFLECT(Packed, "Game", "Packed", kGameImage)
{
    KV_F(flag);
    KV_F(count);
    KV_F(text);
    KV_F(bytes);
    KV_F(ratio);
}
// ChainA and ChainB form the composition cycle for the depth limit test. Neither implements the
// callback receiver, so each nesting level adds exactly one command.
KV_REFLECT(ChainA, "Game", "ChainA", kGameImage)
{
    KV_F(next);
    b.Flags(sr::kTypeSerializable);
}
KV_REFLECT(ChainB, "Game", "ChainB", kGameImage)
{
    KV_F(next);
    b.Flags(sr::kTypeSerializable);
}
} // namespace JsonScriptTestTypes

namespace
{
using namespace JsonScriptTestTypes;

// The array is sized from the list up front and then filled by index, so an empty list gives an
// array of length zero, not a null reference.
template <class T>
Ref<Array<T>> MakeArray(std::initializer_list<T> values)
{
    Ref<Array<T>> array = Array<T>::New(values.size());
    size_t i = 0;
    for (const T& value : values)
        (*array)[i++] = value;
    return array;
}

Ref<Leaf> MakeLeaf(const char16_t* label, int32_t value)
{
    Ref<Leaf> leaf = sr::New<Leaf>();
    leaf->label = String::New(label);
    leaf->value = value;
    return leaf;
}

class ScriptFieldTransfer : public ::testing::Test
{
protected:
    // Runs for each test after the members below are constructed, so the assembly manager already
    // exists when the images are loaded. g_Calls is global and would otherwise still hold the
    // calls of the previous test.
    void SetUp() override
    {
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kEngineImage, kGameImage});
        RegisterAllInternalCalls();
        g_Calls.clear();
    }

    // Members are constructed in this order and destroyed in reverse, so the object environment
    // outlives the assembly manager scope.
    ObjectModelEnvironment environment{&RegisterScriptingClasses};
    BridgeTestAssembly::ScopedAssemblyManager assemblies;

    // An engine object with a script twin of class Texture.
    Ref<Texture> MakeTexture()
    {
        // The link goes both ways: the twin holds the engine object's instance ID, which is what a
        // write stores, and the engine object points back to the twin. A read can thus get from
        // the ID to the very same script object, which ExpectFilledHolder checks by comparing
        // pointers. A GameObject serves as the engine side although the twin is a Texture.
        Kolvi::GameObject* engineObject = CreateObject<Kolvi::GameObject>(kMemBaseObject);
        Ref<Texture> twin = sr::New<Texture>();
        twin->m_InstanceID = engineObject->GetInstanceID();
        engineObject->SetScriptingObject(reinterpret_cast<ScriptingObjectPtr>(twin.Get()));
        return twin;
    }

    // Leaves emptyLeaf, curve, nullCurve and offsets unset, so writing the result also covers
    // missing objects. A value changed here must be changed in ExpectFilledHolder too.
    Ref<Holder> MakeFilledHolder(const Ref<Texture>& texture)
    {
        Ref<Holder> holder = sr::New<Holder>();
        holder->baseValue = 17;
        holder->flag = true;
        holder->letter = u'Z';
        // The integers are chosen to expose a wrong width or sign: 250 does not fit a signed byte,
        // -300 does not fit one byte, 60000 does not fit a signed 16-bit value, -70000 needs more
        // than 16 bits, and 4000000000 is above the signed 32-bit maximum of 2147483647.
        holder->i1 = -3;
        holder->u1 = 250;
        holder->i2 = -300;
        holder->u2 = 60000;
        holder->i4 = -70000;
        holder->u4 = 4000000000u;
        holder->i8 = -(int64_t(1) << 40);
        // 2^63 + 1 is beyond the signed 64-bit range and has no exact double, so a detour through
        // either type would change it.
        holder->u8 = (uint64_t(1) << 63) + 1;
        holder->r4 = 0.25f;
        // 0.1 has different nearest values as float and as double, so a detour through float would
        // fail the exact comparison after the read.
        holder->r8 = 0.1;
        holder->text = String::New(u"héllo");
        holder->position = Vector3{1, 2, 3};
        holder->suit = Suit::Spades;
        holder->small = Small::B;
        holder->inner = Inner{5, 1.5f};
        holder->leaf = MakeLeaf(u"first", 1);
        holder->numbers = MakeArray<int32_t>({4, 5, 6});
        holder->flags = MakeArray<bool>({true, false, true});
        // The null in the middle shows that an array element may be null on writing; it comes back
        // as an empty string, not as null.
        holder->names = MakeArray<Ref<String>>({String::New(u"a"), nullptr, String::New(u"c")});
        holder->points = MakeArray<Vector3>({Vector3{1, 1, 1}, Vector3{2, 2, 2}});
        holder->scores = sr::New<sr::List<int32_t>>();
        holder->scores->Add(10);
        holder->scores->Add(20);
        holder->leaves = MakeArray<Ref<Leaf>>({MakeLeaf(u"x", 7), MakeLeaf(u"y", 8)});
        holder->inners = MakeArray<Inner>({Inner{1, 2}});
        holder->texture = texture;
        holder->textures = MakeArray<Ref<Texture>>({texture, nullptr});
        // Distinct values for the private, the private but serialized, and the non-serialized
        // field, so a read shows which of them travelled: only 92 may come back.
        holder->hidden = 91;
        holder->kept = 92;
        holder->skipped = 93;
        return holder;
    }
};

// Turns a command list into comparable text. A command without a field is a serialization callback
// and becomes "<callback>"; nested fields appear in the same flat list, right behind the command
// of their parent.
std::vector<std::string> CommandNames(const FieldCommandList& list)
{
    std::vector<std::string> names;
    for (const FieldCommand& command : list)
        names.emplace_back(command.field ? command.fieldName : "<callback>");
    return names;
}

TEST_F(ScriptFieldTransfer, ListsAreBuiltOncePerClassWithTheBaseFieldsFirst)
{
    UserScriptCache cache;
    // The class must be set before the lists are requested, because the cache is the only thing
    // GetScriptCommandLists is given.
    cache.scriptClass = &Holder::Class();
    const ScriptCommandLists& lists = GetScriptCommandLists(cache);
    // Compares addresses, not contents: a second request must return the stored lists instead of
    // building them again.
    EXPECT_EQ(&GetScriptCommandLists(cache), &lists) << "the cache holds its class's lists";
    EXPECT_EQ(lists.jsonRead.size(), lists.jsonWrite.size());

    // The capture starts after the cached lists were built, so the two messages counted below come
    // from the two direct builder calls.
    LogCapture log;
    FieldCommandList read(kMemTempAlloc), write(kMemTempAlloc);
    bool depthReported = false;
    BuildJsonReadCommands(Holder::Class(), read, depthReported);
    BuildJsonWriteCommands(Holder::Class(), write, depthReported);
    EXPECT_EQ(log.CountMessage("Unsupported enum type 'Game.Narrow' used for field 'narrow' in class 'Holder'"), 2u)
        << "once by each of the two builders";
    // A direct build must give the same commands in the same order as the cached list.
    EXPECT_EQ(CommandNames(write), CommandNames(lists.jsonWrite));

    const std::vector<std::string> writeNames = CommandNames(write);
    ASSERT_FALSE(writeNames.empty());
    EXPECT_EQ(writeNames.front(), "<callback>") << "OnBeforeSerialize comes before the first field";
    EXPECT_EQ(writeNames[1], "baseValue");
    EXPECT_EQ(CommandNames(read).back(), "<callback>") << "OnAfterDeserialize comes after the last field";
    for (const char* excluded : {"hidden", "skipped", "self", "narrow"})
        EXPECT_EQ(std::count(writeNames.begin(), writeNames.end(), excluded), 0) << excluded;
    EXPECT_EQ(std::count(writeNames.begin(), writeNames.end(), "kept"), 1);
    // The leaf's own fields follow the leaf's command and are counted in it.
    const auto leaf = std::find(writeNames.begin(), writeNames.end(), "leaf");
    ASSERT_NE(leaf, writeNames.end());
    // The child count lets the nested commands be told apart from the parent's next field. With
    // the leaf at position n, n + 1 is its callback, n + 2 is label and n + 3 is value.
    EXPECT_EQ(write[size_t(leaf - writeNames.begin())].childCount, 3u) << "callback, label, value";
    EXPECT_EQ(*(leaf + 2), "label");
}

// Every field MakeFilledHolder sets, as a read gives them back.
void ExpectFilledHolder(const Holder& read, const Ref<Texture>& texture)
{
    // A failed ASSERT in this helper returns from the helper only, so the calling test goes on
    // with its remaining checks. The field kept is not compared here; the round trip tests check
    // it themselves.
    EXPECT_EQ(read.baseValue, 17);
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.letter, u'Z');
    EXPECT_EQ(read.i1, -3);
    EXPECT_EQ(read.u1, 250);
    EXPECT_EQ(read.i2, -300);
    EXPECT_EQ(read.u2, 60000);
    EXPECT_EQ(read.i4, -70000);
    EXPECT_EQ(read.u4, 4000000000u);
    EXPECT_EQ(read.i8, -(int64_t(1) << 40));
    EXPECT_EQ(read.u8, (uint64_t(1) << 63) + 1);
    EXPECT_EQ(read.r4, 0.25f);
    EXPECT_EQ(read.r8, 0.1);
    EXPECT_EQ(read.text->ToUtf8(), "héllo");
    EXPECT_EQ(read.position, (Vector3{1, 2, 3}));
    EXPECT_EQ(read.suit, Suit::Spades);
    EXPECT_EQ(read.small, Small::B);
    EXPECT_EQ(read.inner, (Inner{5, 1.5f}));
    ASSERT_TRUE(read.leaf.Get());
    EXPECT_EQ(read.leaf->label->ToUtf8(), "first");
    EXPECT_EQ(read.leaf->value, 1);
    ASSERT_TRUE(read.numbers.Get());
    EXPECT_EQ(std::vector<int32_t>(read.numbers->begin(), read.numbers->end()), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(std::vector<bool>(read.flags->begin(), read.flags->end()), (std::vector<bool>{true, false, true}));
    ASSERT_EQ(read.names->Count(), 3);
    EXPECT_EQ((*read.names)[0]->ToUtf8(), "a");
    EXPECT_EQ((*read.names)[1]->ToUtf8(), "") << "a null string is written as empty text";
    EXPECT_EQ((*read.points)[1], (Vector3{2, 2, 2}));
    ASSERT_TRUE(read.scores.Get());
    EXPECT_EQ(read.scores->Count(), 2);
    EXPECT_EQ((*read.scores)[1], 20);
    ASSERT_EQ(read.leaves->Count(), 2);
    EXPECT_EQ((*read.leaves)[1]->label->ToUtf8(), "y");
    EXPECT_EQ((*read.inners)[0], (Inner{1, 2}));
    // Compared by pointer: the reference must resolve to the existing twin, not to an equal copy.
    EXPECT_EQ(read.texture.Get(), texture.Get());
    EXPECT_EQ((*read.textures)[0].Get(), texture.Get());
    EXPECT_EQ((*read.textures)[1].Get(), nullptr);
}

TEST_F(ScriptFieldTransfer, RoundTripThroughAJsonTreeRestoresEveryField)
{
    Ref<Texture> texture = MakeTexture();
    Ref<Holder> written = MakeFilledHolder(texture);
    JsonValue root = JsonObject();
    {
        JsonWriteTransfer writer(root);
        WriteScriptObjectToJson(*written, writer, nullptr);
    }
    // A character is stored as the number of its UTF-16 code unit, here 90 for Z.
    EXPECT_EQ(root["letter"].GetInt(), int(u'Z'));
    EXPECT_EQ(root["flags"][0].GetInt(), 1) << "booleans of arrays travel as bytes";
    EXPECT_STREQ(root["leaf"]["label"].GetString(), "first");
    EXPECT_EQ(root["leaves"][1]["value"].GetInt(), 8);
    // A reference is stored as an object holding the instance ID in m_FileID; a null reference
    // holds 0, as the second array element shows.
    EXPECT_EQ(root["texture"]["m_FileID"].GetInt(), texture->m_InstanceID);
    EXPECT_EQ(root["textures"][1]["m_FileID"].GetInt(), 0);
    EXPECT_EQ(root["scores"].Size(), 2u);
    EXPECT_TRUE(root["emptyLeaf"].IsObject()) << "a null nested object is written from a new one";
    EXPECT_FALSE(root.HasMember("hidden"));

    Ref<Holder> read = sr::New<Holder>();
    // The write above has already recorded its own callbacks; clearing them leaves only those of
    // the read for the exact comparison below.
    g_Calls.clear();
    JsonReadTransfer reader(root, "Holder");
    ReadScriptObjectFromJson(*read, reader, nullptr);
    ExpectFilledHolder(*read, texture);
    // The new holder starts with 0 in these fields, so hidden and skipped prove that 91 and 93
    // never arrived, while kept proves that 92 did.
    EXPECT_EQ(read->hidden, 0);
    EXPECT_EQ(read->kept, 92);
    EXPECT_EQ(read->skipped, 0);
    // Each object's OnAfterDeserialize runs after its own fields were read.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"after leaf 1", "after leaf 0", "after leaf 7", "after leaf 8",
                                                 "after holder"}));
}

// A script object as the root of a binary transfer.
struct ScriptFieldsRoot
{
    static constexpr const char* kClassName = "ScriptFieldsRoot";
    // Held by reference, so the script object must outlive this wrapper. The tests keep a Ref to
    // it in the same scope.
    sr::Object& object;
    // One template serves the write, the plain read, the byte-swapped read and the checked read;
    // the transfer type decides which way the data flows.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferScriptFields(transfer, object, nullptr);
    }
};

TEST_F(ScriptFieldTransfer, BinaryWriteLaysOutPaddedSmallValuesCountsAndStrings)
{
    Ref<Packed> packed = sr::New<Packed>();
    packed->flag = true;
    packed->count = 0x01020304;
    packed->text = String::New(u"ab");
    packed->bytes = MakeArray<uint8_t>({1, 2, 3});
    packed->ratio = 1.0f;
    ScriptFieldsRoot root{*packed};
    // The 28 bytes in order: flag 01 with three bytes of padding; count 0x01020304 with the low
    // byte first; text length 2, then 61 62 and two padding bytes; array count 3, then 01 02 03
    // and one padding byte; ratio 1.0f, which is 0x3F800000, as 00 00 80 3F.
    EXPECT_EQ(WriteRootToBytes(root), (std::vector<uint8_t>{0x01, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x02, 0, 0, 0,
                                                            0x61, 0x62, 0, 0, 0x03, 0, 0, 0, 0x01, 0x02, 0x03, 0,
                                                            0, 0, 0x80, 0x3F}));

    // Null string and array: a zero length and a zero count, no padding.
    Ref<Packed> empty = sr::New<Packed>();
    ScriptFieldsRoot emptyRoot{*empty};
    // Twenty bytes are five parts of four: the padded flag, count, text length, array count and
    // ratio.
    EXPECT_EQ(WriteRootToBytes(emptyRoot), (std::vector<uint8_t>(20, 0)));
    EXPECT_FALSE(empty->bytes) << "a null array is written as empty and left null";
}

TEST_F(ScriptFieldTransfer, StringsAreStoredAndReadUpToTheirFirstZero)
{
    // The length is passed explicitly because construction from the bare literal would stop at the
    // embedded zero and give only "ab".
    const std::u16string withZero(u"ab\0cd", 5);
    Ref<Packed> zeroed = sr::New<Packed>();
    zeroed->text = String::New(withZero);
    Ref<Packed> cut = sr::New<Packed>();
    cut->text = String::New(u"ab");
    ScriptFieldsRoot zeroedRoot{*zeroed};
    ScriptFieldsRoot cutRoot{*cut};
    EXPECT_EQ(WriteRootToBytes(zeroedRoot), WriteRootToBytes(cutRoot)) << "written up to the zero";

    // Stored bytes holding a zero: the script string ends there, in a field and in an array.
    const std::vector<uint8_t> stored{0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0x61, 0x62, 0, 0x63,
                                      0x64, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0};
    Ref<Packed> read = sr::New<Packed>();
    ScriptFieldsRoot readRoot{*read};
    // The stored text has length 5 and takes 8 bytes with its padding. The reader must consume all
    // of them although the string ends after two characters, or the array count and ratio behind
    // it would be read from the wrong place; the returned size confirms that.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(readRoot, stored), stored.size());
    ASSERT_TRUE(read->text);
    EXPECT_EQ(read->text->ToUtf8(), "ab");

    // The same rule for a string inside an array, this time through a full write and read: "ab"
    // followed by a zero and "cd" comes back as "ab".
    Ref<Holder> holder = MakeFilledHolder(MakeTexture());
    (*holder->names)[1] = String::New(withZero);
    ScriptFieldsRoot holderRoot{*holder};
    const std::vector<uint8_t> bytes = WriteRootToBytes(holderRoot);
    Ref<Holder> back = sr::New<Holder>();
    ScriptFieldsRoot backRoot{*back};
    ReadRootFromBytes<ReadTransfer>(backRoot, bytes);
    ASSERT_TRUE(back->names);
    ASSERT_EQ(back->names->Count(), 3);
    EXPECT_EQ((*back->names)[1]->ToUtf8(), "ab");
}

TEST_F(ScriptFieldTransfer, ANullListTheDataLacksBecomesAnEmptyListWhileANullArrayStaysNull)
{
    // The stored tree and the JSON object hold none of the holder's arrays and lists.
    Ref<Packed> stored = sr::New<Packed>();
    // Packed has neither a scores nor a numbers field, so the checked read finds no stored data
    // for either of them in the holder.
    ScriptFieldsRoot storedRoot{*stored};
    Ref<Holder> checked = sr::New<Holder>();
    ReadCheckedFromStored(storedRoot, [&](CheckedReadTransfer& transfer) {
        ScriptFieldsRoot readRoot{*checked};
        transfer.TransferRoot(readRoot);
    });
    Ref<Holder> json = sr::New<Holder>();
    JsonValue empty = JsonObject();
    JsonReadTransfer reader(empty, "Holder");
    ReadScriptObjectFromJson(*json, reader, nullptr);
    for (const Ref<Holder>& holder : {checked, json})
    {
        ASSERT_TRUE(holder->scores) << "a null list is given a new one";
        EXPECT_EQ(holder->scores->Count(), 0);
        EXPECT_FALSE(holder->numbers) << "a null array stays null";
    }
}

TEST_F(ScriptFieldTransfer, SwappedReadTakesDataOfTheOtherByteOrder)
{
    const std::vector<uint8_t> bigEndian{0x01, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0x02, 0x61, 0x62,
                                         0,    0, 0, 0, 0, 0x03, 0x01, 0x02, 0x03, 0, 0x3F, 0x80, 0, 0};
    Ref<Packed> packed = sr::New<Packed>();
    ScriptFieldsRoot root{*packed};
    // The bytes describe the same object as the layout test, with the high byte first: count is 01
    // 02 03 04, the text length 00 00 00 02 and the ratio 3F 80 00 00. The padded flag, the
    // characters and the byte array look the same in both orders, so only the multi-byte values
    // are swapped.
    EXPECT_EQ(ReadRootFromBytes<SwappedReadTransfer>(root, bigEndian), bigEndian.size());
    EXPECT_TRUE(packed->flag);
    EXPECT_EQ(packed->count, 0x01020304);
    EXPECT_EQ(packed->text->ToUtf8(), "ab");
    ASSERT_TRUE(packed->bytes);
    EXPECT_EQ(std::vector<uint8_t>(packed->bytes->begin(), packed->bytes->end()), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(packed->ratio, 1.0f);
}

TEST_F(ScriptFieldTransfer, BinaryRoundTripRestoresEveryFieldKindSingleAndInArrays)
{
    Ref<Texture> texture = MakeTexture();
    Ref<Holder> written = MakeFilledHolder(texture);
    ScriptFieldsRoot writtenRoot{*written};
    const std::vector<uint8_t> bytes = WriteRootToBytes(writtenRoot);

    Ref<Holder> read = sr::New<Holder>();
    // Three elements, the same length as the stored array 4, 5, 6, so the reader can refill this
    // array. Its old values of 9 show that the contents were really replaced.
    read->numbers = MakeArray<int32_t>({9, 9, 9});
    const Array<int32_t>* sameLength = read->numbers.Get();
    g_Calls.clear();
    ScriptFieldsRoot readRoot{*read};
    // The read must consume exactly what the write produced; a smaller or larger count would mean
    // that the two sides disagree about the layout.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(readRoot, bytes), bytes.size());
    ExpectFilledHolder(*read, texture);
    EXPECT_EQ(read->numbers.Get(), sameLength) << "an array of the stored length is reused";
    EXPECT_EQ(read->kept, 92);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"after leaf 1", "after leaf 0", "after leaf 7", "after leaf 8",
                                                 "after holder"}));
}

TEST_F(ScriptFieldTransfer, CheckedReadThroughTheStoredTreeRestoresEveryFieldKind)
{
    Ref<Texture> texture = MakeTexture();
    Ref<Holder> written = MakeFilledHolder(texture);
    ScriptFieldsRoot writtenRoot{*written};
    Ref<Holder> read = sr::New<Holder>();
    g_Calls.clear();
    ReadCheckedFromStored(writtenRoot, [&](CheckedReadTransfer& transfer) {
        ScriptFieldsRoot readRoot{*read};
        transfer.TransferRoot(readRoot);
    });
    ExpectFilledHolder(*read, texture);
    EXPECT_EQ(read->kept, 92);
    // The helper writes the stored bytes first; the read's hooks follow, inner before outer.
    const std::vector<std::string> readCalls{"after leaf 1", "after leaf 0", "after leaf 7", "after leaf 8",
                                             "after holder"};
    // Guards the iterator arithmetic below, which steps back from the end by the number of
    // expected calls and would leave the vector if fewer had been recorded.
    ASSERT_GE(g_Calls.size(), readCalls.size());
    EXPECT_EQ(std::vector<std::string>(g_Calls.end() - std::ptrdiff_t(readCalls.size()), g_Calls.end()), readCalls);
}

TEST_F(ScriptFieldTransfer, AStyleFieldStoresItsEngineRecordThroughTheBinaryAndTheCheckedRead)
{
    Ref<StyleHolder> written = sr::New<StyleHolder>();
    written->style = sr::New<KolviEngine::GUIStyle>();
    KolviEngine::GUIStyle& style = *written->style;
    style.set_name(String::FromUtf8("Button").Get());
    style.get_padding()->set_left(6);
    style.get_padding()->set_top(3);
    style.set_wordWrap(true);
    style.set_fixedHeight(12);
    // A new style has stretchWidth set to true, as the nullStyle check below shows, so false
    // proves that the value was read and is not just the default.
    style.set_stretchWidth(false);
    ScriptFieldsRoot writtenRoot{*written};
    const std::vector<uint8_t> bytes = WriteRootToBytes(writtenRoot);

    Ref<StyleHolder> binary = sr::New<StyleHolder>();
    ScriptFieldsRoot binaryRoot{*binary};
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(binaryRoot, bytes), bytes.size());
    Ref<StyleHolder> checked = sr::New<StyleHolder>();
    ReadCheckedFromStored(writtenRoot, [&](CheckedReadTransfer& transfer) {
        ScriptFieldsRoot readRoot{*checked};
        transfer.TransferRoot(readRoot);
    });
    for (const Ref<StyleHolder>& read : {binary, checked})
    {
        ASSERT_TRUE(read->style) << "a null style field gets a new style";
        KolviEngine::GUIStyle& back = *read->style;
        EXPECT_EQ(back.get_name()->ToUtf8(), "Button");
        EXPECT_EQ(back.get_padding()->get_left(), 6);
        EXPECT_EQ(back.get_padding()->get_top(), 3);
        EXPECT_TRUE(back.get_wordWrap());
        EXPECT_EQ(back.get_fixedHeight(), 12.0f);
        EXPECT_FALSE(back.get_stretchWidth());
        ASSERT_TRUE(read->nullStyle) << "a style written from none reads as a new one";
        EXPECT_EQ(read->nullStyle->get_name()->ToUtf8(), "");
        EXPECT_TRUE(read->nullStyle->get_stretchWidth());
    }
}

// The first twelve bytes hold a set flag, the count 7 and an empty text. The last four, 40 42 0F
// 00, are 0x000F4240 or 1000000 as the element count of the bytes field, and the data ends there.
// The fields read before it keep their values, the array stays null or empty, and ratio stays 0.
TEST_F(ScriptFieldTransfer, BinaryReadOfACountBeyondTheDataReadsNoElements)
{
    // numbers (int array) claims a million elements in eight bytes.
    const std::vector<uint8_t> bytes{0x01, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x42, 0x0F, 0};
    Ref<Packed> packed = sr::New<Packed>();
    ScriptFieldsRoot root{*packed};
    LogCapture log;
    ReadRootFromBytes<ReadTransfer>(root, bytes);
    EXPECT_EQ(packed->count, 7);
    EXPECT_TRUE(!packed->bytes || packed->bytes->Count() == 0);
    EXPECT_EQ(packed->ratio, 0.0f);
}

TEST_F(ScriptFieldTransfer, WritingCallsOnBeforeSerializeBeforeTheFields)
{
    Ref<Holder> holder = sr::New<Holder>();
    holder->leaf = MakeLeaf(u"a", 3);
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root);
    WriteScriptObjectToJson(*holder, writer, nullptr);
    // Guards the two index accesses. The size is not fixed at two because the write visits further
    // objects, such as the one created for emptyLeaf.
    ASSERT_GE(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0], "before holder");
    EXPECT_EQ(g_Calls[1], "before leaf 3");
    // Writing can change the source object: a missing nested object is created in the holder,
    // while a missing array is only written as empty.
    EXPECT_EQ(holder->numbers.Get(), nullptr) << "a null array is written as [] and stays null";
    EXPECT_EQ(root["numbers"].Size(), 0u);
    EXPECT_NE(holder->emptyLeaf.Get(), nullptr) << "a null nested object is given a new one";
}

TEST_F(ScriptFieldTransfer, MissingMembersKeepTheFieldsAndArraysKeepTheirObjectsWhenTheLengthMatches)
{
    Ref<Texture> texture = MakeTexture();
    Ref<Holder> holder = MakeFilledHolder(texture);
    Array<int32_t>* numbers = holder->numbers.Get();
    Leaf* firstLeaf = (*holder->leaves)[0].Get();

    JsonValue root = JsonObject();
    // Three elements, as in the filled holder, so the array object is kept. The leaves member
    // below also matches its old length of two, whereas flags grows from three to four.
    AddJsonMember(root, "numbers", MakeJsonArray(7, 8, 9));
    JsonValue leaf = JsonObject();
    AddJsonMember(leaf, "value", JsonValue(42));
    AddJsonMember(root, "leaves", MakeJsonArray(std::move(leaf), JsonObject()));
    AddJsonMember(root, "scores", MakeJsonArray(1, 2, 3));
    AddJsonMember(root, "names", JsonValue());
    AddJsonMember(root, "flags", MakeJsonArray(true, false, 1, 2));
    JsonReadTransfer reader(root, "Holder");
    ReadScriptObjectFromJson(*holder, reader, nullptr);

    EXPECT_EQ(holder->numbers.Get(), numbers) << "same length: refilled in place";
    EXPECT_EQ((*holder->numbers)[2], 9);
    EXPECT_EQ((*holder->leaves)[0].Get(), firstLeaf);
    EXPECT_EQ(firstLeaf->value, 42);
    EXPECT_EQ(firstLeaf->label->ToUtf8(), "x") << "members the element lacks keep their values";
    EXPECT_EQ(holder->scores->Count(), 3) << "a list's count follows the JSON array";
    EXPECT_EQ(holder->names->Count(), 0) << "null gives an empty array";
    // Booleans travel as bytes, so JSON booleans read as 0; a byte above 1 is stored as true.
    const std::vector<uint8_t> flagBytes(reinterpret_cast<const uint8_t*>(holder->flags->Data()),
                                         reinterpret_cast<const uint8_t*>(holder->flags->Data()) + 4);
    // Looking at the raw bytes shows that the stored 2 became exactly 1, which a comparison as
    // bool could not show reliably. The first two bytes are 0 because true and false are not
    // numbers in the JSON tree.
    EXPECT_EQ(flagBytes, (std::vector<uint8_t>{0, 0, 1, 1}));
    EXPECT_EQ(holder->i4, -70000);
    EXPECT_EQ(holder->text->ToUtf8(), "héllo");
    EXPECT_EQ(holder->texture.Get(), texture.Get());
    EXPECT_EQ(holder->position, (Vector3{1, 2, 3}));

    JsonValue shorter = JsonObject();
    // One element against the current two, so the array is replaced; with equal lengths the
    // existing leaf would have been refilled, as above.
    AddJsonMember(shorter, "leaves", MakeJsonArray(JsonObject()));
    JsonReadTransfer second(shorter, "Holder");
    ReadScriptObjectFromJson(*holder, second, nullptr);
    ASSERT_EQ(holder->leaves->Count(), 1);
    EXPECT_NE((*holder->leaves)[0].Get(), firstLeaf) << "another length gives new element objects";
}

// Each member has a kind its field cannot take. The leaves array, the position and the nested leaf
// keep their old values, but the texture reference is overwritten with null. The message is logged
// once for all four members together.
TEST_F(ScriptFieldTransfer, WrongMemberKindsAreRefusedWithoutChangingTheFields)
{
    Ref<Holder> holder = MakeFilledHolder(MakeTexture());
    Array<Ref<Leaf>>* leaves = holder->leaves.Get();
    JsonValue root = JsonObject();
    AddJsonMember(root, "leaves", JsonString("not an array"));
    AddJsonMember(root, "position", JsonValue(3));
    AddJsonMember(root, "leaf", MakeJsonArray(1, 2));
    AddJsonMember(root, "texture", JsonValue(5));
    LogCapture log;
    JsonReadTransfer reader(root, "Holder");
    ReadScriptObjectFromJson(*holder, reader, nullptr);
    EXPECT_EQ(log.CountMessage("Unexpected node type."), 1u);
    EXPECT_EQ(holder->leaves.Get(), leaves);
    EXPECT_EQ(holder->position, (Vector3{1, 2, 3}));
    EXPECT_EQ(holder->leaf->value, 1);
    EXPECT_EQ(holder->texture.Get(), nullptr) << "a reference member without an identifier is none";
}

TEST_F(ScriptFieldTransfer, WrappedEngineValuesTravelThroughTheirWrappers)
{
    Ref<Holder> holder = sr::New<Holder>();
    holder->curve = sr::New<CurveWrapper>();
    NativeCurve(*holder->curve)->AddKey(Keyframe(0, 1));
    NativeCurve(*holder->curve)->AddKey(Keyframe(1, 2));
    Ref<OffsetWrapper> offset = sr::New<OffsetWrapper>();
    NativeOffset(*offset)->m_Left = 4;
    // The null element is written like a new wrapper, so it appears in the JSON with m_Left 0
    // instead of as a null value.
    holder->offsets = MakeArray<Ref<OffsetWrapper>>({offset, nullptr});
    JsonValue root = JsonObject();
    {
        JsonWriteTransfer writer(root);
        WriteScriptObjectToJson(*holder, writer, nullptr);
    }
    EXPECT_EQ(root["curve"]["m_Curve"].Size(), 2u);
    EXPECT_EQ(root["nullCurve"]["m_PreInfinity"].GetInt(), kCurveWrapClamp) << "a null wrapper writes a new value";
    EXPECT_EQ(holder->nullCurve.Get(), nullptr) << "and stays null";
    EXPECT_EQ(root["offsets"][0]["m_Left"].GetInt(), 4);
    EXPECT_EQ(root["offsets"][1]["m_Left"].GetInt(), 0);

    // A member that gives only some values resets the others to their start values.
    JsonValue partial = JsonObject();
    // Only m_PreInfinity is given, so the two keys added earlier must be gone after the read. This
    // differs from nested script objects such as Leaf, where missing members keep their values.
    JsonValue curve = JsonObject();
    AddJsonMember(curve, "m_PreInfinity", JsonValue(1));
    AddJsonMember(partial, "curve", std::move(curve));
    AddJsonMember(partial, "nullCurve", JsonObject());
    JsonValue left = JsonObject();
    AddJsonMember(left, "m_Left", JsonValue(9));
    // The second element is a JSON null; the read still creates a wrapper for it, with m_Left at
    // its start value of 0.
    AddJsonMember(partial, "offsets", MakeJsonArray(std::move(left), JsonValue()));
    CurveWrapper* wrapper = holder->curve.Get();
    JsonReadTransfer reader(partial, "Holder");
    ReadScriptObjectFromJson(*holder, reader, nullptr);
    EXPECT_EQ(holder->curve.Get(), wrapper);
    EXPECT_EQ(NativeCurve(*wrapper)->GetKeyCount(), 0);
    EXPECT_EQ(NativeCurve(*wrapper)->GetPreInfinity(), 1);
    EXPECT_EQ(NativeCurve(*wrapper)->GetPostInfinity(), kCurveWrapClamp);
    EXPECT_EQ(NativeCurve(*wrapper)->GetRotationOrder(), kRotationOrderDefault);
    ASSERT_NE(holder->nullCurve.Get(), nullptr) << "a null wrapper is made when its member is read";
    ASSERT_EQ(holder->offsets->Count(), 2);
    EXPECT_EQ((*holder->offsets)[0].Get(), offset.Get()) << "same length: the wrapper objects stay";
    EXPECT_EQ(NativeOffset(*offset)->m_Left, 9);
    ASSERT_NE((*holder->offsets)[1].Get(), nullptr);
    EXPECT_EQ(NativeOffset(*(*holder->offsets)[1])->m_Left, 0);
}

TEST_F(ScriptFieldTransfer, NestedObjectsAreReadUnderTheirClassName)
{
    Ref<Holder> holder = sr::New<Holder>();
    JsonValue root = JsonObject();
    JsonValue leaf = JsonObject();
    AddJsonMember(leaf, "oldValue", JsonValue(5));
    AddJsonMember(root, "leaf", std::move(leaf));
    RenameRegistry renames;
    // The rename is registered for "Leaf" while the reader starts as "Holder". It is found only if
    // the reader switches to the nested object's class name on entering leaf; otherwise oldValue
    // would match no field and value would stay 0.
    renames.RegisterFieldRename("Leaf", "oldValue", "value");
    JsonReadTransfer reader(root, "Holder");
    // The reader gets a pointer to the registry, which therefore has to be set before the read and
    // stay alive during it.
    reader.SetOwnRenames(&renames);
    ReadScriptObjectFromJson(*holder, reader, nullptr);
    ASSERT_TRUE(holder->leaf);
    EXPECT_EQ(holder->leaf->value, 5);
}

TEST_F(ScriptFieldTransfer, ACompositionCycleStopsAtTheDepthLimitAndIsReportedOnce)
{
    LogCapture log;
    FieldCommandList read(kMemTempAlloc), write(kMemTempAlloc);
    // Shared by both builds: the first one reports the cycle and sets the flag, and the second
    // sees it set and stays silent, which gives the single message expected below.
    bool depthReported = false;
    BuildJsonReadCommands(ChainA::Class(), read, depthReported);
    BuildJsonWriteCommands(ChainA::Class(), write, depthReported);
    EXPECT_TRUE(depthReported);
    EXPECT_EQ(log.CountMessage("Serialization depth limit exceeded at 'Game::ChainA'. There may be an object "
                               "composition cycle in one or more of your serialized classes."),
              1u);
    // Depth 0 to 7 each hold one nested object.
    EXPECT_EQ(write.size(), 8u);
    // The child count covers all nested levels, not just the direct child: the first of the eight
    // commands contains the other seven.
    EXPECT_EQ(write[0].childCount, 7u);

    Ref<ChainA> chain = sr::New<ChainA>();
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root);
    // Missing nested objects are written from new ones, so without the depth limit in the command
    // list this write would go on creating ChainA and ChainB objects without end.
    WriteScriptObjectToJson(*chain, writer, nullptr);
    EXPECT_TRUE(root["next"]["next"]["next"].IsObject());
}
} // namespace

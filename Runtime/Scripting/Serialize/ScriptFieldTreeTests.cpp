// The type tree of script fields, the checked read through a stored tree and the remap of the
// references script fields hold.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTestTypes.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Testing/ObjectModelEnvironment.h"

namespace ScriptTreeTestTypes
{
using JsonScriptTestTypes::kEngineImage;
using JsonScriptTestTypes::Vector3;
using sr::Array;
using sr::Ref;
using sr::String;

// The game classes below are reflected under this image name and SetUp loads the same constant, so
// the two cannot drift apart.
constexpr const char* kTreeTestImage = "ScriptTreeTestGame.dll";

// Stored as a 4-byte BitField whose child is called m_Bits, not under the name m_Mask used here;
// the node tests expect that and node version 2.
struct LayerMask
{
    KV_VALUE_TYPE(LayerMask)
    uint32_t m_Mask = 0;
};

// Derives from the engine's Object, so a field of this type is stored as a 12-byte reference, a
// 4-byte m_FileID and an 8-byte m_PathID, and not inline as an Item is.
class Rigidbody : public KolviEngine::Object
{
    KV_CLASS(Rigidbody, KolviEngine::Object)
};

// A plain script class, so its content is stored inside the field that holds it. One int makes an
// array element of exactly 4 bytes.
class Item : public sr::Object
{
    KV_CLASS(Item, sr::Object)
public:
    int32_t count = 0;
};

// One field for each stored shape the tree tests look at: padded and unpadded numbers, text, byte
// and struct sequences, an engine reference, inline objects and the two engine structs with names
// of their own.
class Shapes : public sr::Object
{
    KV_CLASS(Shapes, sr::Object)
public:
    bool a = false;
    int32_t b = 0;
    Ref<String> c;
    Ref<Array<uint8_t>> bytes;
    Ref<sr::List<Vector3>> points;
    Ref<Rigidbody> body;
    Ref<Array<Ref<Item>>> items;
    LayerMask mask;
    KolviEngine::Bounds box;
};

// A layout and its successor: "value" changed from float to int, "added" is new.
class StoredFloat : public sr::Object
{
    KV_CLASS(StoredFloat, sr::Object)
public:
    float value = 0;
};
class ReadInt : public sr::Object
{
    KV_CLASS(ReadInt, sr::Object)
public:
    // The two defaults tell the outcomes apart: -1 means the stored value was not taken, and 7
    // means the field was left alone because the stream has no "added".
    int32_t value = -1;
    int32_t added = 7;
};

// "oldName" was renamed "newName".
class StoredOld : public sr::Object
{
    KV_CLASS(StoredOld, sr::Object)
public:
    int32_t oldName = 0;
};
class ReadRenamed : public sr::Object
{
    KV_CLASS(ReadRenamed, sr::Object)
public:
    int32_t newName = 0;
};

// Floats and Strings are a pair: elements of a fixed size against elements whose size varies,
// which decides how many child lookups a checked read makes.
class Floats : public sr::Object
{
    KV_CLASS(Floats, sr::Object)
public:
    Ref<Array<float>> values;
};
class Strings : public sr::Object
{
    KV_CLASS(Strings, sr::Object)
public:
    Ref<Array<Ref<String>>> names;
};

class Masked : public sr::Object
{
    KV_CLASS(Masked, sr::Object)
public:
    LayerMask mask;
};

// Its whole stream is four bytes, short enough for the byte order test to spell out by hand.
class OneFloat : public sr::Object
{
    KV_CLASS(OneFloat, sr::Object)
public:
    float value = 0;
};

class RefNest : public sr::Object
{
    KV_CLASS(RefNest, sr::Object)
public:
    Ref<Rigidbody> target;
};
// Holds a reference in each position the remap has to reach. "number" is there to be skipped, and
// "none" is never assigned by the tests, so it shows what a remap does with a null array.
class RefHolder : public sr::Object
{
    KV_CLASS(RefHolder, sr::Object)
public:
    int32_t number = 0;
    Ref<Rigidbody> single;
    Ref<Array<Ref<Rigidbody>>> array;
    Ref<sr::List<Ref<Rigidbody>>> list;
    Ref<RefNest> nest;
    Ref<Array<Ref<Rigidbody>>> none;
};

KV_STRUCT(LayerMask, "KolviEngine", "LayerMask", kEngineImage)
{
    KV_F(m_Mask);
}
KV_REFLECT(Rigidbody, "KolviEngine", "Rigidbody", kEngineImage) {}
KV_REFLECT(Item, "Game", "Item", kTreeTestImage)
{
    KV_F(count);
    // Item and RefNest are held as field content by other classes and carry this flag; the classes
    // used as transfer roots are handed to the transfer directly and do without it.
    b.Flags(sr::kTypeSerializable);
}
KV_REFLECT(Shapes, "Game", "Shapes", kTreeTestImage)
{
    KV_F(a);
    KV_F(b);
    KV_F(c);
    KV_F(bytes);
    KV_F(points);
    KV_F(body);
    KV_F(items);
    KV_F(mask);
    KV_F(box);
}
KV_REFLECT(StoredFloat, "Game", "StoredFloat", kTreeTestImage)
{
    KV_F(value);
}
KV_REFLECT(ReadInt, "Game", "ReadInt", kTreeTestImage)
{
    KV_F(value);
    KV_F(added);
}
KV_REFLECT(StoredOld, "Game", "StoredOld", kTreeTestImage)
{
    KV_F(oldName);
}
KV_REFLECT(ReadRenamed, "Game", "ReadRenamed", kTreeTestImage)
{
    KV_F(newName);
}
KV_REFLECT(Floats, "Game", "Floats", kTreeTestImage)
{
    KV_F(values);
}
KV_REFLECT(Strings, "Game", "Strings", kTreeTestImage)
{
    KV_F(names);
}
KV_REFLECT(Masked, "Game", "Masked", kTreeTestImage)
{
    KV_F(mask);
}
KV_REFLECT(OneFloat, "Game", "OneFloat", kTreeTestImage)
{
    KV_F(value);
}
KV_REFLECT(RefNest, "Game", "RefNest", kTreeTestImage)
{
    KV_F(target);
    b.Flags(sr::kTypeSerializable);
}
KV_REFLECT(RefHolder, "Game", "RefHolder", kTreeTestImage)
{
    KV_F(number);
    KV_F(single);
    KV_F(array);
    KV_F(list);
    KV_F(nest);
    KV_F(none);
}
} // namespace ScriptTreeTestTypes

namespace
{
namespace Tree = ScriptTreeTestTypes;

// A script object as the root of a transfer, typed as a behaviour's root would be.
struct ScriptObjectRoot
{
    static constexpr const char* kClassName = "ScriptObjectRoot";
    // Held by reference: the root fills or reads the caller's object in place and must not outlive
    // it.
    sr::Object& object;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The fields become direct children of the root, which is why the node paths in the tests
        // start at a field name such as "box.m_Extent.y".
        TransferScriptFields(transfer, object, nullptr);
    }
};

TypeTree TreeOf(sr::Object& object)
{
    ScriptObjectRoot root{object};
    return StoredTypeTree(root);
}

// Goes through the same root type as TreeOf, so the bytes and the tree of one object describe the
// same fields in the same order.
std::vector<uint8_t> BytesOf(sr::Object& object)
{
    ScriptObjectRoot root{object};
    return WriteRootToBytes(root);
}

// Reads `target` from the stream stored under `tree` with a checked read; answers the number of
// child lookups the read made.
uint64_t ReadChecked(sr::Object& target, const TypeTree& tree, const std::vector<uint8_t>& stream, uint32_t flags = 0,
                     const TypeConverterRegistry& converters = GetTypeConverterRegistry(),
                     const RenameRegistry& renames = GetRenameRegistry())
{
    // The reader works on a dynamic_array, so the stream is copied. The copy is declared before
    // the provider and the transfer and therefore outlives both.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stream.begin(), stream.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer(flags, kMemTempAlloc, converters, renames);
    // The stored layout has to be in place before TransferRoot, because the fields are looked up
    // in it and not assumed to match the target's own layout.
    transfer.SetStoredType(tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    ScriptObjectRoot root{target};
    transfer.TransferRoot(root);
    transfer.GetCachedReader().End();
    return transfer.GetChildLookupCount();
}

// Reads the value as the type it was stored with, then writes it as the type the field has now, so
// the destination must be an int32_t. Rounding to nearest gives -3 for -2.75; plain truncation
// would give -2, which lets the test see that this function did the work.
bool StoredFloatToNearestInt(void* destination, CheckedReadTransfer& transfer)
{
    float stored = 0;
    transfer.TransferPrimitive(stored);
    *static_cast<int32_t*>(destination) = int32_t(std::lround(stored));
    return true;
}

// Returns a reference into the tree that can be written through, which the layer mask test uses to
// change a stored version. The tree must outlive it.
TypeTreeNode& NodeAt(TypeTree& tree, const char* path)
{
    const TypeTreeCursor found = tree.Root().FindChildByPath(path);
    EXPECT_FALSE(found.IsNull()) << path;
    // A missing path has already failed the test above; falling back to the root keeps the
    // reference valid so that the remaining rows still run.
    return tree.GetNode(found.IsNull() ? tree.Root() : found);
}

class ScriptFieldTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, Tree::kEngineImage, Tree::kTreeTestImage});
    }

    // An engine object with a script twin of class Rigidbody.
    Ref<Tree::Rigidbody> MakeBody()
    {
        Kolvi::GameObject* engineObject = CreateObject<Kolvi::GameObject>(kMemBaseObject);
        Ref<Tree::Rigidbody> twin = sr::New<Tree::Rigidbody>();
        // The link has to go both ways: a remap reads the instance ID out of the twin, and it gets
        // from the new ID back to a script object through the engine object's scripting object.
        twin->m_InstanceID = engineObject->GetInstanceID();
        engineObject->SetScriptingObject(reinterpret_cast<ScriptingObjectPtr>(twin.Get()));
        return twin;
    }

    // Declared first, so the object model exists before the assembly manager is made and is taken
    // down after it.
    ObjectModelEnvironment environment{&RegisterScriptingClasses};
    BridgeTestAssembly::ScopedAssemblyManager assemblies;
};

// One expected node. Flag bits named in neither mask are not checked, so a row with 0 in both says
// nothing about flags.
struct NodeCase
{
    const char* path;
    const char* type;
    // -1 when the size depends on the content, as for strings, arrays and whatever contains them.
    int32_t byteSize;
    // Flags the node must carry and flags it must not.
    uint32_t present;
    uint32_t absent;
};

TEST_F(ScriptFieldTree, FieldsDescribeTheirStoredShapes)
{
    Ref<Tree::Shapes> shapes = sr::New<Tree::Shapes>();
    TypeTree tree = TreeOf(*shapes);
    // Fixed sizes add up from the children: a Vector3f is 3 * 4 = 12, an AABB is two of those, 24,
    // and a reference is 4 + 8 = 12. Alignment sits in different places: a string leaves it to its
    // Array child and says so with kMetaChildAligns, while a byte vector carries it on both the
    // field and the Array. Sequences of 4-byte parts need none.
    const NodeCase cases[] = {
        {"a", "UInt8", 1, 0x800 | 0x100 | kMetaAlignAfter, 0},
        {"b", "int", 4, 0x800, kMetaAlignAfter},
        {"c", "string", -1, 0x800 | kMetaChildAligns, kMetaAlignAfter},
        {"c.Array", "Array", -1, 0x1 | kMetaAlignAfter, 0},
        {"c.Array.data", "char", 1, 0, kMetaAlignAfter},
        {"bytes", "vector", -1, 0x800 | kMetaAlignAfter, 0},
        {"bytes.Array", "Array", -1, kMetaAlignAfter, 0},
        {"bytes.Array.data", "UInt8", 1, 0, kMetaAlignAfter},
        {"points", "vector", -1, 0x800, kMetaAlignAfter},
        {"points.Array.data", "Vector3f", 12, 0, 0},
        {"points.Array.data.z", "float", 4, 0, 0},
        {"body", "PPtr<$Rigidbody>", 12, 0x800, 0},
        {"body.m_FileID", "int", 4, 0x1, 0},
        {"body.m_PathID", "SInt64", 8, 0x1, 0},
        {"items", "Item", -1, 0x800, 0},
        {"items.Array", "Array", -1, 0, 0},
        {"items.Array.data", "Generic Type", 4, 0, 0},
        {"items.Array.data.count", "int", 4, 0, 0},
        {"mask", "BitField", 4, 0x800, 0},
        {"mask.m_Bits", "unsigned int", 4, 0x400001, 0},
        {"box", "AABB", 24, 0x800, 0},
        {"box.m_Extent.y", "float", 4, 0, 0},
    };
    for (const NodeCase& expected : cases)
    {
        SCOPED_TRACE(expected.path);
        const TypeTreeNode& node = NodeAt(tree, expected.path);
        // The node holds a handle to its type name, which the tree that owns the node has to
        // resolve.
        EXPECT_STREQ(tree.GetString(node.m_Type), expected.type);
        EXPECT_EQ(node.m_ByteSize, expected.byteSize);
        EXPECT_EQ(node.m_MetaFlag & expected.present, expected.present);
        EXPECT_EQ(node.m_MetaFlag & expected.absent, 0u);
    }
    EXPECT_EQ(NodeAt(tree, "mask").m_Version, 2);
}

TEST_F(ScriptFieldTree, TheTreeDescribesExactlyTheBytesTheWriterLaysOut)
{
    // A read that walks the stored tree over the written bytes ends where the bytes end.
    Ref<Tree::Shapes> written = sr::New<Tree::Shapes>();
    written->a = true;
    written->b = 5;
    written->c = String::New(u"abc");
    // Three bytes, like the three characters of "abc", end off a word boundary, so the padding
    // after one-byte elements is part of what is compared. "body" stays null and is written as a
    // reference all the same.
    written->bytes = Array<uint8_t>::New(3);
    written->points = sr::New<sr::List<Vector3>>();
    written->points->Add(Vector3{1, 2, 3});
    written->items = Array<Ref<Tree::Item>>::New(2);
    written->mask.m_Mask = 0x1234;
    written->box.m_Extents = KolviEngine::Vector3{4, 5, 6};
    const std::vector<uint8_t> bytes = BytesOf(*written);
    // The tree alone tells the swap where each value starts and how wide it is. A tree that
    // disagreed with the writer would swap the wrong bytes, and the swapped read below would not
    // get the original values back.
    std::vector<uint8_t> swapped = bytes;
    EXPECT_TRUE(SwapStoredByteOrder(TreeOf(*written), swapped));

    Ref<Tree::Shapes> read = sr::New<Tree::Shapes>();
    ScriptObjectRoot root{*read};
    // The read's end position is compared with the written size, so trailing bytes or a missing
    // pad fail even when the values happen to match.
    EXPECT_EQ(ReadRootFromBytes<SwappedReadTransfer>(root, swapped), bytes.size());
    EXPECT_TRUE(read->a);
    EXPECT_EQ(read->b, 5);
    EXPECT_EQ(read->c->ToUtf8(), "abc");
    // An assertion that stops the test, because the next lines dereference the list.
    ASSERT_TRUE(read->points);
    EXPECT_EQ(read->points->Count(), 1);
    EXPECT_EQ((*read->points)[0], (Vector3{1, 2, 3}));
    ASSERT_TRUE(read->items);
    EXPECT_EQ(read->items->Count(), 2);
    EXPECT_EQ(read->mask.m_Mask, 0x1234u);
    EXPECT_EQ(read->box.m_Extents, (KolviEngine::Vector3{4, 5, 6}));
}

TEST_F(ScriptFieldTree, CheckedReadKeepsMissingFieldsAndConvertsChangedTypes)
{
    Ref<Tree::StoredFloat> stored = sr::New<Tree::StoredFloat>();
    stored->value = -2.75f;
    const TypeTree tree = TreeOf(*stored);
    const std::vector<uint8_t> bytes = BytesOf(*stored);

    TypeConverterRegistry converters;
    // Converters are found by the pair of stored type name and current type name, spelled as the
    // tree spells them: "int", not int32_t.
    converters.RegisterTypeConverter("float", "int", &StoredFloatToNearestInt);
    Ref<Tree::ReadInt> converted = sr::New<Tree::ReadInt>();
    ReadChecked(*converted, tree, bytes, 0, converters);
    EXPECT_EQ(converted->value, -3) << "the registered converter's value";
    EXPECT_EQ(converted->added, 7) << "a field not stored keeps its value";

    // An empty registry of its own, so the result does not depend on what the global one holds.
    // Without a converter the mismatched field is passed over and keeps -1.
    const TypeConverterRegistry noConverters;
    Ref<Tree::ReadInt> kept = sr::New<Tree::ReadInt>();
    ReadChecked(*kept, tree, bytes, 0, noConverters);
    EXPECT_EQ(kept->value, -1);
}

TEST_F(ScriptFieldTree, CheckedReadFindsARenamedFieldUnderItsOldName)
{
    Ref<Tree::StoredOld> stored = sr::New<Tree::StoredOld>();
    stored->oldName = 41;
    RenameRegistry renames;
    // The rename is registered for the script class being read, not for ScriptObjectRoot, which is
    // the name of the transfer's root.
    renames.RegisterFieldRename("ReadRenamed", "oldName", "newName");
    Ref<Tree::ReadRenamed> read = sr::New<Tree::ReadRenamed>();
    ReadChecked(*read, TreeOf(*stored), BytesOf(*stored), 0, GetTypeConverterRegistry(), renames);
    EXPECT_EQ(read->newName, 41);
}

TEST_F(ScriptFieldTree, APackedNumberArrayIsReadWithOneElementLookup)
{
    Ref<Tree::Floats> floats = sr::New<Tree::Floats>();
    floats->values = Array<float>::New(1000);
    // Multiples of one half are exact in a float, so the arrays can be compared for equality
    // further down.
    for (size_t i = 0; i < 1000; ++i)
        (*floats->values)[i] = float(i) * 0.5f;
    Ref<Tree::Floats> readFloats = sr::New<Tree::Floats>();
    const uint64_t floatLookups = ReadChecked(*readFloats, TreeOf(*floats), BytesOf(*floats));
    ASSERT_TRUE(readFloats->values);
    EXPECT_EQ(std::vector<float>(readFloats->values->begin(), readFloats->values->end()),
              std::vector<float>(floats->values->begin(), floats->values->end()));
    // A lookup for each element would make at least 1000, so the bound of 5 shows the element type
    // is matched once and then used for the whole array.
    EXPECT_LE(floatLookups, 5u) << "the field, its array, the size and one element";

    // Strings have no fixed size: every element is looked up.
    Ref<Tree::Strings> strings = sr::New<Tree::Strings>();
    strings->names = Array<Ref<String>>::New(1000);
    for (size_t i = 0; i < 1000; ++i)
        (*strings->names)[i] = String::New(u"n");
    Ref<Tree::Strings> readStrings = sr::New<Tree::Strings>();
    EXPECT_GE(ReadChecked(*readStrings, TreeOf(*strings), BytesOf(*strings)), 1000u);
    ASSERT_TRUE(readStrings->names);
    EXPECT_EQ((*readStrings->names)[999]->ToUtf8(), "n");
}

// 0x21 has bits 0 and 5. Stored as version 1, bit 5 adds the upper sixteen bits, 0x21 | 0xFFFF0000
// = 0xFFFF0021, and bits 6 to 15 stay clear. 0x11 has bits 0 and 4 and comes through unchanged, as
// does 0x21 stored as version 2.
TEST_F(ScriptFieldTree, AnOldLayerMaskWithLayerFiveMeansEveryLayerAbove)
{
    struct MaskCase
    {
        int16_t storedVersion;
        uint32_t stored;
        uint32_t read;
    };
    for (const MaskCase& mask : {MaskCase{1, 0x21, 0xFFFF0021u}, MaskCase{1, 0x11, 0x11}, MaskCase{2, 0x21, 0x21}})
    {
        SCOPED_TRACE(mask.storedVersion);
        Ref<Tree::Masked> stored = sr::New<Tree::Masked>();
        stored->mask.m_Mask = mask.stored;
        TypeTree tree = TreeOf(*stored);
        // The writer describes masks as version 2, so an old file is imitated by lowering the
        // version in the tree; the bytes are the same in both cases.
        NodeAt(tree, "mask").m_Version = mask.storedVersion;
        Ref<Tree::Masked> read = sr::New<Tree::Masked>();
        ReadChecked(*read, tree, BytesOf(*stored));
        EXPECT_EQ(read->mask.m_Mask, mask.read);
    }
}

TEST_F(ScriptFieldTree, CheckedReadOfTheOtherByteOrderSwapsEveryValue)
{
    Ref<Tree::OneFloat> stored = sr::New<Tree::OneFloat>();
    Ref<Tree::OneFloat> read = sr::New<Tree::OneFloat>();
    // 3F 80 00 00 is 1.0f with the high byte first. The tree comes from an object with default
    // values, since only its layout matters here.
    ReadChecked(*read, TreeOf(*stored), {0x3F, 0x80, 0x00, 0x00}, kTransferSwapEndian);
    EXPECT_EQ(read->value, 1.0f);
}

// Notes each instance ID it is asked about, in order, and maps one ID to another. IDs other than
// m_From are answered unchanged.
class RecordingRemap : public GenerateIDFunctor
{
public:
    RecordingRemap(int32_t from, int32_t to) : m_From(from), m_To(to) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        visited.push_back(instanceID);
        return instanceID == m_From ? m_To : instanceID;
    }
    std::vector<int32_t> visited;

private:
    int32_t m_From;
    int32_t m_To;
};

TEST_F(ScriptFieldTree, TheRemapListHoldsOnlyWhatLeadsToReferences)
{
    auto remapList = [](const sr::ClassInfo& cls) {
        FieldCommandList list(kMemTempAlloc);
        // Starts false for each class, so the lists built here do not influence one another.
        bool depthReported = false;
        BuildRemapCommands(cls, list, depthReported);
        return list;
    };
    std::vector<std::string> names;
    // The list is a temporary that lives until the loop ends, so the names are copied out.
    for (const FieldCommand& command : remapList(Tree::RefHolder::Class()))
        names.emplace_back(command.fieldName);
    // A nested object's commands follow its own entry in the same flat list: "nest", then its
    // "target". "number" does not appear.
    EXPECT_EQ(names, (std::vector<std::string>{"single", "array", "list", "nest", "target", "none"}));
    const FieldCommandList shapes = remapList(Tree::Shapes::Class());
    ASSERT_EQ(shapes.size(), 1u) << "items hold no reference, numbers and strings are never visited";
    EXPECT_STREQ(shapes[0].fieldName, "body");
}

TEST_F(ScriptFieldTree, RemappingRewritesReferencesInArraysListsAndNestedObjects)
{
    Ref<Tree::Rigidbody> a = MakeBody();
    Ref<Tree::Rigidbody> b = MakeBody();
    Ref<Tree::RefHolder> holder = sr::New<Tree::RefHolder>();
    holder->single = a;
    holder->array = Array<Ref<Tree::Rigidbody>>::New(2);
    (*holder->array)[0] = a;
    (*holder->array)[1] = b;
    // Kept to prove that the remap writes into the existing array and does not replace it.
    const Array<Ref<Tree::Rigidbody>>* sameArray = holder->array.Get();
    holder->list = sr::New<sr::List<Ref<Tree::Rigidbody>>>();
    holder->list->Add(a);
    holder->nest = sr::New<Tree::RefNest>();
    holder->nest->target = a;

    RecordingRemap visit(a->m_InstanceID, b->m_InstanceID);
    // The last argument chooses between visiting, false, and writing the answers back, true. The
    // functor maps a to b in both passes, so the unchanged field below shows that a visit drops
    // the answer.
    RemapTransfer visiting(0, &visit, false);
    TransferScriptFields(visiting, *holder, nullptr);
    // One for "single", two for "array", one for "list" and one for "nest"; the null array adds
    // nothing.
    EXPECT_EQ(visit.visited.size(), 5u);
    EXPECT_EQ(holder->single.Get(), a.Get()) << "visiting changes nothing";
    EXPECT_FALSE(holder->none) << "visiting leaves a null array null";

    RecordingRemap remap(a->m_InstanceID, b->m_InstanceID);
    RemapTransfer writing(0, &remap, true);
    TransferScriptFields(writing, *holder, nullptr);
    EXPECT_EQ(holder->single.Get(), b.Get());
    EXPECT_EQ(holder->array.Get(), sameArray);
    EXPECT_EQ((*holder->array)[0].Get(), b.Get());
    // This element was b from the start and maps to itself.
    EXPECT_EQ((*holder->array)[1].Get(), b.Get());
    EXPECT_EQ((*holder->list)[0].Get(), b.Get());
    EXPECT_EQ(holder->nest->target.Get(), b.Get());
    ASSERT_TRUE(holder->none) << "writing back stores an empty array";
    EXPECT_EQ(holder->none->Count(), 0);
}

// Even a pass that writes no answers back clears references whose engine object is gone, in a
// plain field and inside an array alike.
TEST_F(ScriptFieldTree, AVisitOnlyRemapTurnsAReferenceToADestroyedObjectIntoNull)
{
    Ref<Tree::Rigidbody> gone = MakeBody();
    Ref<Tree::Rigidbody> alive = MakeBody();
    Ref<Tree::RefHolder> holder = sr::New<Tree::RefHolder>();
    holder->single = gone;
    holder->array = Array<Ref<Tree::Rigidbody>>::New(2);
    (*holder->array)[0] = gone;
    (*holder->array)[1] = alive;
    // Destroys the engine object only; the local Ref keeps the script twin in memory, so the
    // holder still points at a real script object when the visit starts.
    Object::DestroySingle(DereferenceInstanceID(gone->m_InstanceID));

    // Maps every ID to itself, so the nulls below cannot come from the mapping.
    RecordingRemap visit(0, 0);
    RemapTransfer visiting(0, &visit, false);
    TransferScriptFields(visiting, *holder, nullptr);
    EXPECT_FALSE(holder->single);
    EXPECT_FALSE((*holder->array)[0]);
    EXPECT_EQ((*holder->array)[1].Get(), alive.Get());
}
} // namespace

// The script asset: its stored form, its cache, and the assembly manager's searches over scripts.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/LogCapture.h"

namespace UserScriptTestTypes {

using BridgeTestAssembly::kBridgeTestAssembly;

class Walker : public KolviEngine::UserBehaviour
{
    KV_CLASS(Walker, KolviEngine::UserBehaviour)
public:
    void Update() {}
};
KV_REFLECT(Walker, "Moves", "Walker", kBridgeTestAssembly)
{
    KV_M(Update);
}

// The same class name in another namespace.
class OtherWalker : public KolviEngine::UserBehaviour
{
    KV_CLASS(OtherWalker, KolviEngine::UserBehaviour)
};
// Registered as "Walker" too, so only the namespace separates the two classes, and a search by the
// bare class name can match a script of either.
KV_REFLECT(OtherWalker, "Other", "Walker", kBridgeTestAssembly) {}

} // namespace UserScriptTestTypes

namespace {

using UserScriptTestTypes::OtherWalker;
using UserScriptTestTypes::Walker;

class UserScriptTest : public ::testing::Test
{
protected:
    void SetUp() override { BridgeTestAssembly::LoadBridgeTestAssemblies(); }

    // Makes a script as code would, not as a load from disk would; the test that calls this
    // destroys the script itself.
    UserScript* MakeScript(const char* ns, const char* name)
    {
        UserScript* script = CreateObject<UserScript>(kMemBaseObject);
        script->Init("", name, ns, BridgeTestAssembly::kBridgeTestAssembly, false);
        // Has to follow Init: waking resolves the class from the names set there, and takes the
        // shared cache when there is a manager.
        script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return script;
    }

    BridgeTestAssembly::BridgeTestEnvironment environment;
    LogCapture log;
};

TEST_F(UserScriptTest, AScriptResolvesItsClassAndSharesTheCacheOfItsKey)
{
    UserScript* first = MakeScript("Moves", "Walker");
    UserScript* second = MakeScript("Moves", "Walker");
    // No class is registered under this name, so the script ends up with the class-not-found kind
    // and a null class.
    UserScript* missing = MakeScript("Moves", "Flyer");
    EXPECT_EQ(first->GetClass(), &Walker::Class());
    EXPECT_EQ(first->GetScriptType(), kScriptTypeBehaviour);
    EXPECT_TRUE(IsUsableScriptType(first->GetScriptType()));
    EXPECT_EQ(first->GetCache(), second->GetCache()) << "one cache per class key";
    // The slot must hold the same MethodInfo that a direct lookup in the class gives, not merely
    // some method.
    EXPECT_EQ(first->GetCache()->methods[kScriptMethodUpdate], sr::FindMethod(&Walker::Class(), "Update", 0, 0));
    EXPECT_EQ(missing->GetClass(), nullptr);
    EXPECT_EQ(missing->GetScriptType(), kScriptTypeClassNotFound);
    EXPECT_EQ(first->GetScriptFullClassName(), "Moves.Walker");

    // Kept as a number because the cache is gone once the second script is destroyed, while the
    // searches below still need the hash.
    const uint32_t hash = first->GetCache()->classNameHash;
    Object::DestroySingle(first);
    EXPECT_NE(GetAssemblyManager().FindCache(hash), nullptr) << "the second script still holds it";
    Object::DestroySingle(second);
    EXPECT_EQ(GetAssemblyManager().FindCache(hash), nullptr) << "the last script's cleanup frees it";
    Object::DestroySingle(missing);
}

TEST_F(UserScriptTest, AScriptWithoutAManagerHasNoCacheYet)
{
    // Removed before the script is made, so that waking finds no manager to get a cache from.
    Object::DestroySingle(&GetAssemblyManager());
    UserScript* script = MakeScript("Moves", "Walker");
    EXPECT_EQ(script->GetCache(), nullptr);
    // This kind is -1, not the -7 of a missing class: nothing was looked up yet, so nothing can be
    // said about the class.
    EXPECT_EQ(script->GetScriptType(), kScriptTypeNotInitialized);
    Object::DestroySingle(script);
}

TEST_F(UserScriptTest, AScriptReadByTheLoadingThreadBuildsItsCacheWhenItWakes)
{
    UserScript* script = CreateObject<UserScript>(kMemBaseObject);
    script->Init("", "Walker", "Moves", BridgeTestAssembly::kBridgeTestAssembly, false);
    // The join ends the other thread before the script is looked at, so the check below does not
    // race with it.
    std::thread([script] { script->AwakeAfterRead(); }).join();
    EXPECT_EQ(script->GetCache(), nullptr) << "the caches are the main thread's";
    // Waking on the main thread makes up for what the read left out: the class is resolved only
    // here.
    script->AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
    EXPECT_EQ(script->GetClass(), &Walker::Class());

    UserScript* mainThreadRead = CreateObject<UserScript>(kMemBaseObject);
    mainThreadRead->Init("", "Walker", "Moves", BridgeTestAssembly::kBridgeTestAssembly, false);
    // The same call on the main thread builds the cache at once, with no need to wait for the
    // wake.
    mainThreadRead->AwakeAfterRead();
    UserScriptCache* built = mainThreadRead->GetCache();
    EXPECT_NE(built, nullptr);
    // Waking must keep a cache the script already has; the pointer compared below would show a
    // switch to another one.
    mainThreadRead->AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
    EXPECT_EQ(mainThreadRead->GetCache(), built);
    Object::DestroySingle(script);
    Object::DestroySingle(mainThreadRead);
}

TEST_F(UserScriptTest, TheSearchesFindTheFirstScriptByIdentifierAndDropScriptsThatAreGone)
{
    UserScript* gone = MakeScript("Moves", "Walker");
    UserScript* walker = MakeScript("Moves", "Walker");
    UserScript* other = MakeScript("Other", "Walker");
    AssemblyManager& manager = GetAssemblyManager();
    // Waking registered all three scripts, the two of one class included: the set holds scripts,
    // not classes.
    EXPECT_EQ(manager.GetScripts().entries.size(), 3u);
    Object::DestroySingle(gone);

    // A name that no script has makes the search pass over every entry, so it is certain to meet
    // the destroyed script's.
    EXPECT_EQ(manager.FindScriptByClassName("Runner"), nullptr);
    EXPECT_EQ(manager.GetScripts().entries.size(), 2u) << "the destroyed script's entry is dropped";
    // Worked out from the identifiers instead of assuming that the script created first has the
    // lower one.
    UserScript* lowerID = walker->GetInstanceID() < other->GetInstanceID() ? walker : other;
    EXPECT_EQ(manager.FindScriptByClassName("Walker"), lowerID) << "the walk goes by ascending identifier";
    EXPECT_EQ(manager.FindScriptByNamespaceAndName("Moves", "Walker"), walker);
    EXPECT_EQ(manager.FindScriptByNamespaceAndName("Other", "Walker"), other);
    EXPECT_EQ(manager.FindScriptByClass(&OtherWalker::Class()), other);
    // A null class must match no script.
    EXPECT_EQ(manager.FindScriptByClass(nullptr), nullptr);

    // The script was registered when it woke, so this second call must leave the count at 2.
    manager.RegisterScript(*walker);
    EXPECT_EQ(manager.GetScripts().entries.size(), 2u) << "a script enters the set once";
    Object::DestroySingle(walker);
    Object::DestroySingle(other);
}

TEST_F(UserScriptTest, CreatingAScriptForAClassNamesItsAssemblyWithTheExtension)
{
    // The test calls neither Init nor AwakeFromLoad here: the function must return a script that
    // is named, resolved and already findable by its class.
    UserScript* script = CreateUserScriptForClass(Walker::Class());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "Walker");
    EXPECT_EQ(script->GetNamespace(), "Moves");
    // The extension belongs to the script's assembly name, while the class key of the cache leaves
    // it out.
    EXPECT_EQ(script->GetAssemblyName(), "BridgeTestAssembly.dll");
    EXPECT_EQ(script->GetClass(), &Walker::Class());
    EXPECT_EQ(GetAssemblyManager().FindScriptByClass(&Walker::Class()), script);
    Object::DestroySingle(script);
}

TEST_F(UserScriptTest, TheStoredFormHoldsTheScriptFieldsWithoutTheTextAssetFields)
{
    UserScript* written = MakeScript("Moves", "Walker");
    // A text that is not empty, so that the empty one read back at the end shows that it was left
    // out of the data.
    written->SetScriptText("never stored", false);
    TypeTree tree;
    GenerateTypeTree(*written, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "UserScript");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    std::vector<std::string> names;
    // Walks only the direct children of the root. The comparison below is of whole lists, so it
    // fixes the order of the fields as well as their names.
    for (TypeTreeCursor child = tree.Root().FirstChild(); child; child = child.NextSibling())
        names.push_back(child.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName",
                                               "m_Namespace", "m_AssemblyName", "m_IsEditorScript"}));
    const TypeTreeCursor hash = tree.Root().FindChildByPath("m_PropertiesHash");
    EXPECT_STREQ(hash.Type(), "Hash128");
    // Index 15 is the last of the sixteen bytes that make up 128 bits, so finding it shows that
    // the hash is stored at full length.
    EXPECT_STREQ(hash.FindChildByPath("bytes[15]").Type(), "UInt8");

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*written, bytes, 0);
    // A fresh object without Init, so the names checked below can only come from the bytes.
    UserScript* read = CreateObject<UserScript>(kMemBaseObject);
    ReadObjectFromMemory(*read, bytes, 0);
    EXPECT_EQ(read->GetScriptClassName(), "Walker");
    EXPECT_EQ(read->GetNamespace(), "Moves");
    EXPECT_EQ(read->GetAssemblyName(), "BridgeTestAssembly.dll");
    EXPECT_EQ(read->GetScript(), "") << "the text is not part of a script's data";
    Object::DestroySingle(written);
    Object::DestroySingle(read);
}

// The layout of version 1: the assembly identifier in place of the assembly and namespace names.
struct LegacyScriptFields
{
    // The type name the real script has in its type tree, so the old data passes for a stored
    // script.
    static constexpr const char* kClassName = "UserScript";
    std::string m_Name;
    std::string m_ClassName = "Mover";
    std::string m_AssemblyIdentifier;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the data as version 1, where the current form is version 4, and comes before the
        // fields it applies to.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier");
    }
};

TEST_F(UserScriptTest, AnOldAssemblyIdentifierBecomesTheAssemblyAndNamespaceNames)
{
    // The first two identifiers each give an assembly and a namespace; "CSharp" gives "Assembly -
    // CSharp.dll" and leaves the namespace empty.
    const struct
    {
        const char* identifier;
        const char* assembly;
        const char* ns;
    } cases[] = {
        {"Kolvi Engine Special", "KolviEngine.dll", "KolviEngine"},
        {"Kolvi Editor Special", "KolviEditor.dll", "KolviEditor"},
        {"CSharp", "Assembly - CSharp.dll", ""},
    };
    for (const auto& c : cases)
    {
        LegacyScriptFields stored;
        stored.m_AssemblyIdentifier = c.identifier;
        UserScript* read = CreateObject<UserScript>(kMemBaseObject);
        // The script is only read and never woken, so the old identifier must be converted during
        // the transfer itself.
        ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) { read->TransferCheckedReadVirtual(transfer); });
        // The class name, "Mover" by the struct's default, passes through unchanged; only the
        // identifier is translated.
        EXPECT_EQ(read->GetScriptClassName(), "Mover") << c.identifier;
        EXPECT_EQ(read->GetAssemblyName(), c.assembly) << c.identifier;
        EXPECT_EQ(read->GetNamespace(), c.ns) << c.identifier;
        Object::DestroySingle(read);
    }
}

} // namespace

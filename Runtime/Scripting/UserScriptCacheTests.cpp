// The method cache of script classes: which methods fill which slots, the signature errors, the
// class key and the sharing of caches.
#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace MethodCacheTestTypes {

using namespace sr;
using BridgeTestAssembly::kBridgeTestAssembly;

// Gives the lookup two cases: Update is declared again in the derived class below, LateUpdate only
// here, so one search must stop at the derived class and the other must go on to its base.
class BaseBehaviour : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaseBehaviour, KolviEngine::UserBehaviour)
public:
    void Update() {}
    void LateUpdate() {}
};
KV_REFLECT(BaseBehaviour, "Tests", "Base", kBridgeTestAssembly)
{
    KV_M(Update);
    KV_M(LateUpdate);
}

// Named "C" so that the errors read as their texts are promised.
class CaseBehaviour : public BaseBehaviour
{
    KV_CLASS(CaseBehaviour, BaseBehaviour)
public:
    void Update() {}
    // Start and Awake both return Enumerator, which makes them coroutines. The cache accepts that
    // for Start, in a slot of its own, and refuses it for Awake.
    Enumerator Start() { co_return; }
    Enumerator Awake() { co_return; }
    // One parameter, where the signature check for this slot wants two.
    void OnRenderImage(KolviEngine::RenderTexture*) {}
    void OnCollisionEnter(sr::Object*, int32_t) {}
    // The parameter is the root class, so it can take whatever object the message carries; the
    // test expects this slot to be filled.
    void OnCollisionExit(sr::Object*) {}
};
KV_REFLECT(CaseBehaviour, "Tests", "C", kBridgeTestAssembly)
{
    KV_M(Update);
    KV_M(Start);
    KV_M(Awake);
    KV_M(OnRenderImage);
    KV_M(OnCollisionEnter);
    KV_M(OnCollisionExit);
}

class StaticUpdateBehaviour : public KolviEngine::UserBehaviour
{
    KV_CLASS(StaticUpdateBehaviour, KolviEngine::UserBehaviour)
public:
    // A static method of the right name must leave the slot null without logging anything.
    static void Update() {}
};
KV_REFLECT(StaticUpdateBehaviour, "Tests", "StaticUpdate", kBridgeTestAssembly)
{
    KV_M(Update);
}

class Outer : public sr::Object
{
    KV_CLASS(Outer, sr::Object)
};
KV_REFLECT(Outer, "N", "Outer", "A.dll") {}

class Inner : public sr::Object
{
    KV_CLASS(Inner, sr::Object)
};
KV_REFLECT(Inner, "N", "Inner", "A.dll")
{
    // Makes the class nested, so that its key carries the outer class's name in front of its own.
    b.DeclaredIn(Outer::Class());
}

} // namespace MethodCacheTestTypes

namespace {

// Declarations, not a using-directive: in a jumbo build a directive here reaches the later files.
using MethodCacheTestTypes::BaseBehaviour;
using MethodCacheTestTypes::CaseBehaviour;
using MethodCacheTestTypes::Inner;
using MethodCacheTestTypes::Outer;
using MethodCacheTestTypes::StaticUpdateBehaviour;

class UserScriptCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BridgeTestAssembly::LoadBridgeTestAssemblies();
        // Cleared after the loading, so that messages logged by it do not count: the first test
        // compares the size of the whole log.
        log.Clear();
    }

    static int32_t MessageSlot(const char* name)
    {
        // Message slots follow the 28 built-in ones, so a message with identifier 3 has slot 31.
        return kBuiltinScriptMethodCount + GetMessageTable()->FindMessageID(name);
    }

    BridgeTestAssembly::BridgeTestEnvironment environment;
    LogCapture log;
};

TEST_F(UserScriptCacheTest, EachSlotHoldsTheMethodItsRulesAccept)
{
    UserScriptCache* caseCache = BuildUserScriptCache("case", &CaseBehaviour::Class(), 0);
    UserScriptCache* staticCache = BuildUserScriptCache("static", &StaticUpdateBehaviour::Class(), 0);
    // Looks the name up in the class given, so the LateUpdate case expects the very MethodInfo of
    // the base class, found through the derived class's cache.
    const auto method = [](const sr::ClassInfo& cls, const char* name) { return sr::FindMethod(&cls, name, -1, 8); };
    const struct
    {
        const char* what;
        UserScriptCache* cache;
        int32_t slot;
        const sr::MethodInfo* expected;
    } cases[] = {
        {"the derived Update wins", caseCache, kScriptMethodUpdate, method(CaseBehaviour::Class(), "Update")},
        {"a base method is found", caseCache, kScriptMethodLateUpdate, method(BaseBehaviour::Class(), "LateUpdate")},
        {"a static Update is ignored", staticCache, kScriptMethodUpdate, nullptr},
        {"a coroutine Start leaves the plain slot", caseCache, kScriptMethodStart, nullptr},
        {"a coroutine Start fills the coroutine slot", caseCache, kScriptMethodStartCoroutine,
         method(CaseBehaviour::Class(), "Start")},
        {"Awake can not be a coroutine", caseCache, kScriptMethodAwake, nullptr},
        {"OnRenderImage needs two parameters", caseCache, kScriptMethodOnRenderImage, nullptr},
        {"a message with two parameters is ignored", caseCache, MessageSlot("OnCollisionEnter"), nullptr},
        {"a System.Object parameter takes a message", caseCache, MessageSlot("OnCollisionExit"),
         method(CaseBehaviour::Class(), "OnCollisionExit")},
    };
    for (const auto& c : cases)
    {
        // The kind is asserted first because a class of another kind can have an empty method
        // list; at() then still checks the slot's range instead of reading past the end.
        ASSERT_EQ(c.cache->scriptType, kScriptTypeBehaviour) << c.what;
        EXPECT_EQ(c.cache->methods.at(size_t(c.slot)), c.expected) << c.what;
    }

    EXPECT_EQ(log.CountMessage("Script error (C): Awake() can not be a coroutine."), 1u);
    EXPECT_EQ(log.CountMessage("Script error (C): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
                               "The function will be ignored."),
              1u);
    EXPECT_EQ(log.CountMessage("Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\n"
                               "The message will be ignored."),
              1u);
    // Both caches were built by now, so a total of three also shows that the static Update was
    // passed over silently.
    EXPECT_EQ(log.GetMessages().size(), 3u) << "a coroutine Start is not reported";
    caseCache->Release();
    staticCache->Release();
}

TEST_F(UserScriptCacheTest, TheKeyOfANestedClassNamesAssemblyNamespaceAndOuterClass)
{
    // The assembly "A.dll" gives "A", without its extension; then come the namespace "N" and the
    // nesting "Outer+Inner".
    EXPECT_EQ(GetScriptClassKey(Inner::Class()), "A:N:Outer+Inner");
}

TEST_F(UserScriptCacheTest, ScriptsOfOneClassShareOneCacheUntilTheLastReleases)
{
    // The instance identifiers 11 and 12 differ on purpose: they are not part of the key, so both
    // calls must give one cache.
    UserScriptCache* first = GetOrCreateUserScriptCache(&CaseBehaviour::Class(), 11);
    // The call above does not count its caller as a holder. With the manager's own reference the
    // count is now 2, and 3 after the second Retain.
    first->Retain();
    UserScriptCache* second = GetOrCreateUserScriptCache(&CaseBehaviour::Class(), 12);
    second->Retain();
    ASSERT_EQ(first, second);
    // Copied while the cache is alive, because the last release frees it and the field could not
    // be read afterwards.
    const uint32_t hash = first->classNameHash;
    EXPECT_EQ(GetAssemblyManager().FindCache(hash), first);

    first->Release();
    EXPECT_EQ(GetAssemblyManager().FindCache(hash), second) << "one holder is left";
    // Takes the count from 2 to 1. Only the manager's reference is left, so the manager drops the
    // cache and the search by hash finds nothing.
    second->Release();
    EXPECT_EQ(GetAssemblyManager().FindCache(hash), nullptr) << "the last release frees the cache";
}

TEST_F(UserScriptCacheTest, AMissingClassSharesTheClassNotFoundCache)
{
    UserScriptCache* cache = GetOrCreateUserScriptCache(nullptr, 0);
    cache->Retain();
    EXPECT_EQ(cache->scriptType, kScriptTypeClassNotFound);
    // No slot exists here at all, so code that indexes the methods has to look at the script type
    // first.
    EXPECT_TRUE(cache->methods.empty());
    EXPECT_EQ(cache->classNameHash, HashScriptClassKey("ClassNotFound"));
    // This second result is only compared and not retained, so the single Release below balances
    // the single Retain above.
    EXPECT_EQ(GetOrCreateUserScriptCache(nullptr, 0), cache);
    EXPECT_EQ(GetScriptTypeErrorMessage(cache->scriptType, ""), "The referenced script on this Behaviour is missing!");
    cache->Release();
}

} // namespace

TEST(UserScriptCacheNames, SameNameComparesEveryByteOfTheNameAndNothingPastIt)
{
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH";
    // The lengths sit at the edges of the compare's branches: a byte loop below 4, two 4-byte
    // words up to 7, two 8-byte words up to 16, memcmp from 17. At length 9 the words cover bytes
    // 0-7 and 1-8; at 16 they meet without overlapping.
    for (size_t length : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(7), size_t(8), size_t(9),
                          size_t(15), size_t(16), size_t(17), size_t(30)})
    {
        SCOPED_TRACE(length);
        const std::string name = text.substr(0, length);
        // The same bytes read from inside longer text: nothing past the name's end counts.
        EXPECT_TRUE(userscriptcache::SameName(name, std::string_view(text).substr(0, length)));
        EXPECT_TRUE(userscriptcache::SameName(name, std::string(name)));
        // One byte longer, so the sizes alone decide; at length 0 this compares "" with "a". The
        // text has 44 characters and the longest length is 30, so the extra byte is there for
        // every length.
        EXPECT_FALSE(userscriptcache::SameName(name, text.substr(0, length + 1)));
        // Changes each position in turn, so a byte that neither word covered would show up as a
        // false match. The text holds no underscore, so every change is a real difference.
        for (size_t at = 0; at < length; ++at)
        {
            std::string changed = name;
            changed[at] = '_';
            EXPECT_FALSE(userscriptcache::SameName(name, changed)) << "differing at " << at;
        }
    }
}


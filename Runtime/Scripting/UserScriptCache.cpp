/*
 * Turns a script class into one shared record: its kind, the method behind each builtin slot and
 * each engine message, and a few class flags. A class becomes a key and then a hash; the assembly
 * manager is asked for a cache under that hash, and one is built when it has none. Building
 * collects the methods by name, checks each signature and leaves the slot null, mostly with a
 * logged error, when it does not fit. A new cache is filed with the manager by its first Retain,
 * so callers must retain what they get.
 */
#include "Runtime/Scripting/UserScriptCache.h"

#include <string_view>
#include <unordered_map>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Hashing/HashFunctions.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "ScriptAPI/Animation.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

constexpr const char* kUserScriptCacheLogSource = "Runtime/Scripting/UserScriptCache";
constexpr int32_t kUserScriptCacheLogMode = 2052;
constexpr uint32_t kClassKeySeed = 0xD00DD00D;

// The line is a fixed number passed by the caller and shown as the place of the message. The
// script's instance ID ties the error to the asset; the manager's is 0 when there is no manager.
void LogUserScriptCacheError(const std::string& message, int32_t line, int32_t scriptInstanceID)
{
    const AssemblyManager* manager = FindAssemblyManager();
    LogMessage(message.c_str(), 0, kUserScriptCacheLogSource, line, kUserScriptCacheLogMode, scriptInstanceID,
               manager ? manager->GetInstanceID() : 0, 0);
}

const ManagedCallbackRegistry& CallbackClasses()
{
    return GetManagedCallbackRegistry();
}

const sr::MethodInfo* CheckRenderImage(const sr::MethodInfo* method, const sr::ClassInfo* cls, int32_t script)
{
    const sr::ClassInfo* expected[] = {CallbackClasses().renderTexture, CallbackClasses().renderTexture};
    return CheckMethodParameters(*method, *cls, expected, 2, script) ? method : nullptr;
}

// The second parameter is optional. A method with one parameter is checked against the first class
// alone; any other count, 0 or 3 for example, is checked against two and reported as needing
// exactly 2.
const sr::MethodInfo* CheckSerializeNetworkView(const sr::MethodInfo* method, const sr::ClassInfo* cls, int32_t script)
{
    const sr::ClassInfo* expected[] = {CallbackClasses().bitStream, CallbackClasses().networkMessageInfo};
    return CheckMethodParameters(*method, *cls, expected, method->ParameterCount() == 1 ? 1 : 2, script) ? method
                                                                                                      : nullptr;
}

const sr::MethodInfo* CheckNetworkInstantiate(const sr::MethodInfo* method, const sr::ClassInfo* cls, int32_t script)
{
    const sr::ClassInfo* expected[] = {CallbackClasses().networkMessageInfo};
    return CheckMethodParameters(*method, *cls, expected, 1, script) ? method : nullptr;
}

const sr::MethodInfo* CheckAudioFilterRead(const sr::MethodInfo* method, const sr::ClassInfo* cls, int32_t script)
{
    const CommonScriptingClassTable& common = GetAssemblyManager().GetCommonClasses();
    const sr::ClassInfo* expected[] = {common.singleArray, common.int32};
    return CheckMethodParameters(*method, *cls, expected, 2, script) ? method : nullptr;
}

struct BuiltinScriptMethods
{
    // The position is the slot number, so the order must match the slot constants. "Start" and
    // "Main" appear twice on purpose, once for the plain slot and once for the coroutine slot.
    const char* names[kBuiltinScriptMethodCount] = {
        "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable",
        "OnDisable", "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
        "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
        "OnDidApplyAnimationProperties"};
    // A null entry means the general rule of ResolveBuiltinMethod applies: no parameters, and no
    // coroutine outside the coroutine slots.
    ScriptMethodSignatureCheck checks[kBuiltinScriptMethodCount] = {};

    BuiltinScriptMethods()
    {
        checks[kScriptMethodOnRenderImage] = &CheckRenderImage;
        checks[kScriptMethodOnSerializeNetworkView] = &CheckSerializeNetworkView;
        checks[kScriptMethodOnNetworkInstantiate] = &CheckNetworkInstantiate;
        checks[kScriptMethodOnAudioFilterRead] = &CheckAudioFilterRead;
    }
};

// Made on first use and shared by everyone. RegisterBuiltinScriptMethod changes it in place, which
// affects caches filled afterwards and not those that already exist.
BuiltinScriptMethods& GetBuiltinScriptMethods()
{
    static BuiltinScriptMethods methods;
    return methods;
}

bool IsCoroutineSlot(int32_t slot)
{
    return slot == kScriptMethodStartCoroutine || slot == kScriptMethodMainCoroutine;
}

// These slots share their name with a coroutine slot, so a method that returns an enumerator is
// left to the other slot without an error.
bool IsPlainFormOfCoroutineSlot(int32_t slot)
{
    return slot == kScriptMethodStart || slot == kScriptMethodMain;
}

const sr::ClassInfo* ParameterClass(const sr::MethodInfo& method, int32_t index)
{
    return method.params[size_t(index)].cls;
}

// The engine class identifier of the script class or of its nearest base that has one; -1 when none.
int32_t EngineClassIDOfScriptClass(const sr::ClassInfo* cls)
{
    for (; cls; cls = cls->parent)
    {
        const int32_t classID = GetAssemblyManager().ClassToClassID(cls);
        // Values from kMessageParameterInt up are codes for parameter kinds and not engine
        // classes, so the walk goes on to the base class.
        if (classID >= 0 && classID < kMessageParameterInt)
            return classID;
    }
    return -1;
}

// Whether a message can be delivered to a method that declares this parameter. The cases run from
// the exact script class the message names, through System.Object, which takes anything, to the
// comparison of type codes.
bool MessageAcceptsParameter(const MessageIdentifier& message, const sr::ClassInfo* parameter)
{
    const AssemblyManager& manager = GetAssemblyManager();
    const int32_t code = message.parameterType;
    const sr::Image* engineImage = manager.GetCommonClasses().engineImage;
    if (message.scriptParameterClass && engineImage &&
        sr::FindClass(*engineImage, "KolviEngine", message.scriptParameterClass) == parameter)
        return true;
    if (parameter && parameter == manager.GetCommonClasses().systemObject)
        return true;
    // Codes in this range are not part of the class hierarchy, so they must match exactly; the
    // script object code accepts whatever the method declares.
    if (code >= kMessageParameterInt)
        return code == kMessageParameterScriptObject || manager.ClassToClassID(parameter) == code;
    const int32_t parameterClassID = EngineClassIDOfScriptClass(parameter);
    // The method may declare a base of what the message sends, so the message's class is the one
    // that has to derive from the parameter's. The opposite case is refused, since the method
    // would then expect more than it is given.
    return code >= 0 && parameterClassID >= 0 && IsDerivedFrom(code, parameterClassID);
}

std::string MessageParameterTypeName(const MessageIdentifier& message)
{
    if (message.parameterType > 0 && message.parameterType < kMessageParameterInt)
        return ClassIDToName(message.parameterType);
    return message.scriptParameterClass ? message.scriptParameterClass : "";
}

// A method without parameters is accepted for every message, even one that carries a value.
// Problems are reported here, while the cache is filled, and the null that is returned keeps the
// method out of the slot.
const sr::MethodInfo* ResolveMessageMethod(const MessageIdentifier& message, const sr::MethodInfo& method,
                                           int32_t scriptInstanceID)
{
    const std::string prefix = std::string("Script error: ") + message.name + "\n";
    const char* const ignored = "The message will be ignored.";
    const int32_t count = method.ParameterCount();
    if (count >= 2)
        LogUserScriptCacheError(prefix + "The message must have 0 or 1 parameters.\n" + ignored, 176,
                                scriptInstanceID);
    else if (count == 0)
        return &method;
    else if (message.parameterType == kMessageParameterNone)
        LogUserScriptCacheError(prefix + "The message may not have any parameters.\n" + ignored, 189,
                                scriptInstanceID);
    else if (MessageAcceptsParameter(message, ParameterClass(method, 0)))
        return &method;
    else
        LogUserScriptCacheError(prefix + "This message parameter has to be of type: " +
                                    MessageParameterTypeName(message) + "\n" + ignored,
                                241, scriptInstanceID);
    return nullptr;
}

const sr::MethodInfo* ResolveBuiltinMethod(int32_t slot, const sr::MethodInfo& method, const sr::ClassInfo& cls,
                                           int32_t scriptInstanceID)
{
    const BuiltinScriptMethods& builtins = GetBuiltinScriptMethods();
    // A slot with its own check is decided by it alone; the rules on parameters and coroutines
    // below are not applied to it.
    if (ScriptMethodSignatureCheck check = builtins.checks[slot])
        return check(&method, &cls, scriptInstanceID);
    const std::string prefix = std::string("Script error (") + cls.name + "): " + builtins.names[slot] + "()";
    if (method.ParameterCount() > 0)
    {
        LogUserScriptCacheError(prefix + " can not take parameters.", 448, scriptInstanceID);
        return nullptr;
    }
    const sr::ClassInfo* enumerator = GetAssemblyManager().GetCommonClasses().iEnumerator;
    // A Start that returns an enumerator is refused for the plain slot and kept for the coroutine
    // slot. A Start that returns nothing passes for both, so a filled coroutine slot does not by
    // itself mean the method is a coroutine.
    if (enumerator && method.ret.cls == enumerator && !IsCoroutineSlot(slot))
    {
        if (!IsPlainFormOfCoroutineSlot(slot))
            LogUserScriptCacheError(prefix + " can not be a coroutine.", 458, scriptInstanceID);
        return nullptr;
    }
    return &method;
}

// The instance methods of the class and its bases up to the script Object class, by name; a
// derived class's method hides a base's, and within one class the first declared wins.
std::unordered_map<std::string_view, const sr::MethodInfo*> CollectInstanceMethodsByName(const sr::ClassInfo& cls)
{
    // The keys point into the names held by the class metadata and copy nothing, so the map must
    // not outlive that metadata. FillMethodSlots drops it when it returns.
    std::unordered_map<std::string_view, const sr::MethodInfo*> byName;
    const sr::ClassInfo* scriptObject = CallbackClasses().object;
    // Runs from the most derived class upwards, and try_emplace leaves an existing entry alone;
    // together they make the derived method win. Static methods are passed over before that, so a
    // static Update does not hide an Update of the base.
    for (const sr::ClassInfo* current = &cls; current; current = current->parent)
    {
        for (const sr::MethodInfo* method : current->methods)
            if (!method->IsStatic())
                byName.try_emplace(std::string_view(method->name, method->nameLength), method);
        // Tested after the methods are collected, so those of the script Object class itself are
        // included.
        if (current == scriptObject)
            break;
    }
    return byName;
}

// The order decides which reason is reported: an abstract class derived from the behaviour class
// counts as abstract, and a generic one as generic, before its base is looked at.
int32_t ScriptTypeOfClass(const sr::ClassInfo* cls)
{
    if (!cls)
        return kScriptTypeClassNotFound;
    if (cls->typeFlags & sr::kTypeAbstract)
        return kScriptTypeAbstract;
    if (cls->isGenericDef || cls->isInflated)
        return kScriptTypeGeneric;
    if (sr::IsSubclassOf(cls, CallbackClasses().userBehaviour))
        return kScriptTypeBehaviour;
    if (sr::IsSubclassOf(cls, CallbackClasses().scriptableObject))
        return kScriptTypeScriptableObject;
    return kScriptTypeNotDerived;
}

void FillMethodSlots(UserScriptCache& cache, const sr::ClassInfo& cls, int32_t scriptInstanceID)
{
    const MessageTable* messages = GetMessageTable();
    const int32_t messageCount = messages ? messages->GetMessageCount() : 0;
    // Builtin slots come first, then one slot per message ID, so message 3 is found at
    // kBuiltinScriptMethodCount + 3. Without a message table there are just the builtin slots.
    cache.methods.assign(size_t(kBuiltinScriptMethodCount + messageCount), nullptr);
    const auto byName = CollectInstanceMethodsByName(cls);
    const auto find = [&](const char* name) -> const sr::MethodInfo* {
        const auto found = byName.find(name);
        return found == byName.end() ? nullptr : found->second;
    };

    const BuiltinScriptMethods& builtins = GetBuiltinScriptMethods();
    // A slot whose name is null is switched off and stays empty. Slots that share a name are
    // resolved one by one from the same method.
    for (int32_t slot = 0; slot < kBuiltinScriptMethodCount; ++slot)
        if (builtins.names[slot])
            if (const sr::MethodInfo* method = find(builtins.names[slot]))
                cache.methods[size_t(slot)] = ResolveBuiltinMethod(slot, *method, cls, scriptInstanceID);

    for (int32_t messageID = 0; messageID < messageCount; ++messageID)
    {
        const MessageIdentifier message = messages->GetMessageIdentifier(messageID);
        // A message that is not meant for scripts still keeps its empty slot, because the index is
        // computed from the message ID.
        if (!(message.options & kMessageOptionSendToScripts))
            continue;
        if (const sr::MethodInfo* method = find(message.name))
            cache.methods[size_t(kBuiltinScriptMethodCount + messageID)] =
                ResolveMessageMethod(message, *method, scriptInstanceID);
    }
}

} // namespace

// Registers with the manager on every hold and not just the first; that is how a freshly built
// cache becomes one that later lookups can find.
void UserScriptCache::Retain()
{
    refCount.fetch_add(1);
    if (AssemblyManager* manager = FindAssemblyManager())
        manager->RegisterCache(*this);
}

UserScriptCache::~UserScriptCache()
{
    // The lists belong to the cache; deleting a null pointer does nothing when none were made.
    delete commandLists.load();
}

void UserScriptCache::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last hold. The
    // caller must not touch its pointer afterwards. Any earlier release is passed on to the
    // manager under the class hash.
    if (refCount.fetch_sub(1) == 1)
        delete this;
    else if (AssemblyManager* manager = FindAssemblyManager()) // none once the managers are gone
        manager->ReleaseCache(classNameHash);
}

// Adds an entry without looking for an earlier one, so the caller has to search first or the name
// is listed twice. A name with no method is stored too, with a null handle, which lets a failed
// lookup be remembered.
const ScriptOneArgumentMethod& UserScriptCache::AddNamedMethod(std::string_view name)
{
    return namedMethods.emplace_back(NamedScriptMethod{std::string(name), FindOneArgumentMethod(scriptClass, name)})
        .found;
}

ScriptOneArgumentMethod FindOneArgumentMethod(const sr::ClassInfo* scriptClass, std::string_view name)
{
    const sr::MethodInfo* method = scriptClass ? sr::FindMethod(scriptClass, name, -1, 0) : nullptr;
    const auto handle = reinterpret_cast<ScriptingMethodPtr>(method);
    // A missing method and a method without parameters share the same parameter kind; the caller
    // tells them apart by the handle, which is null for the first.
    if (!method || method->ParameterCount() == 0)
        return {handle, ScriptParameterType::kNoParameter, nullptr};
    if (method->ParameterCount() > 1)
        return {handle, ScriptParameterType::kSeveralParameters, nullptr};
    const sr::TypeRef& parameter = method->params[0];
    // Matched by exact kind, so a double or a 64-bit integer does not count as float or int and
    // goes on to the class tests below.
    switch (parameter.kind)
    {
    case sr::TypeKind::R4: return {handle, ScriptParameterType::kFloat, nullptr};
    case sr::TypeKind::I4: return {handle, ScriptParameterType::kInt, nullptr};
    case sr::TypeKind::String: return {handle, ScriptParameterType::kString, nullptr};
    default: break;
    }
    if (!parameter.cls)
        return {handle, ScriptParameterType::kOther, nullptr};
    if (parameter.cls == &KolviEngine::AnimationEvent::Class())
        return {handle, ScriptParameterType::kAnimationEvent, nullptr};
    // The one case that hands the class on, because the caller needs to know which engine class
    // the method expects. The animation event is tested by identity first.
    if (sr::IsSubclassOf(parameter.cls, &KolviEngine::Object::Class()))
        return {handle, ScriptParameterType::kEngineObject, reinterpret_cast<ScriptingClassPtr>(parameter.cls)};
    return {handle, parameter.cls->isEnum ? ScriptParameterType::kEnumeration : ScriptParameterType::kOther, nullptr};
}

// A slot out of range is ignored. The name pointer is kept and not copied, so it must stay valid
// as long as caches are built; a null name switches the slot off. A null check brings back the
// general rule.
void RegisterBuiltinScriptMethod(int32_t slot, ScriptMethodSignatureCheck check, const char* name)
{
    if (slot < 0 || slot >= kBuiltinScriptMethodCount)
        return;
    BuiltinScriptMethods& builtins = GetBuiltinScriptMethods();
    builtins.names[slot] = name;
    builtins.checks[slot] = check;
}

// The form is assembly:namespace:path, with outer classes joined by "+". A class Inner declared in
// Outer, namespace Game, assembly Play, gives "Play:Game:Outer+Inner".
std::string GetScriptClassKey(const sr::ClassInfo& scriptClass)
{
    std::string path = scriptClass.name;
    // Walks outwards and puts each outer name in front, so the outermost class ends up first.
    for (const sr::ClassInfo* outer = scriptClass.declaring; outer; outer = outer->declaring)
        path = std::string(outer->name) + "+" + path;
    const std::string assembly = scriptClass.image ? scriptClass.image->assemblyName : "";
    return assembly + ":" + scriptClass.ns + ":" + path;
}

// The lookup and the hash stored in a new cache both go through here, which is what lets the
// manager find the cache again.
uint32_t HashScriptClassKey(const std::string& key)
{
    return MurmurHash2A(key.data(), uint32_t(key.size()), kClassKeySeed);
}

// Scripts that name the same class get the same cache. The instance ID matters just when the cache
// has to be built: signature errors are then logged against the script that came first, and later
// scripts of that class do not log them again.
UserScriptCache* GetOrCreateUserScriptCache(const sr::ClassInfo* scriptClass, int32_t scriptInstanceID)
{
    const std::string key = scriptClass ? GetScriptClassKey(*scriptClass) : "ClassNotFound";
    if (UserScriptCache* cache = GetAssemblyManager().FindCache(HashScriptClassKey(key)))
        return cache;
    return BuildUserScriptCache(key, scriptClass, scriptInstanceID);
}

// Returns a cache that is neither retained nor filed with the manager; both happen in Retain.
UserScriptCache* BuildUserScriptCache(const std::string& key, const sr::ClassInfo* scriptClass,
                                      int32_t scriptInstanceID)
{
    auto* cache = new UserScriptCache;
    cache->scriptClass = scriptClass;
    cache->classNameHash = HashScriptClassKey(key);
    cache->scriptType = ScriptTypeOfClass(scriptClass);
    // Other kinds keep an empty method table, which has no slots at all, so check the script type
    // before indexing it.
    if (cache->scriptType != kScriptTypeBehaviour && cache->scriptType != kScriptTypeScriptableObject)
        return cache;
    // The class cannot be null from here on, since a null class has the not-found type and
    // returned above.
    FillMethodSlots(*cache, *scriptClass, scriptInstanceID);
    // The class's remote-callable methods become names the network peer takes calls under.
    for (const sr::ClassInfo* cls = scriptClass; cls; cls = cls->parent)
        for (const sr::MethodInfo* method : cls->methods)
            if (sr::HasAttribute(method->attrs, &sr::ClassOf<KolviEngine::RPC>()))
                RegisterScriptRPCName(method->name);
    cache->isStateMachineBehaviour = sr::IsSubclassOf(scriptClass, CallbackClasses().stateMachineBehaviour);
    cache->isSharedBetweenAnimators =
        sr::ClassHasAttribute(scriptClass, CallbackClasses().sharedBetweenAnimatorsAttribute);
    return cache;
}

// Checks the count first and then each parameter in turn. It stops at the first one that does not
// fit, so a method causes at most one error per check.
bool CheckMethodParameters(const sr::MethodInfo& method, const sr::ClassInfo& scriptClass,
                           const sr::ClassInfo* const* expected, int32_t expectedCount, int32_t scriptInstanceID)
{
    if (method.ParameterCount() != expectedCount)
    {
        LogUserScriptCacheError(std::string("Script error (") + scriptClass.name + "): " + method.name +
                                    ".\nThe function must have exactly " + std::to_string(expectedCount) +
                                    " parameters.\nThe function will be ignored.",
                                86, scriptInstanceID);
        return false;
    }
    const sr::ClassInfo* systemObject = GetAssemblyManager().GetCommonClasses().systemObject;
    for (int32_t i = 0; i < expectedCount; ++i)
    {
        const sr::ClassInfo* parameter = ParameterClass(method, i);
        // A parameter fits when the value that will be passed can be held in it: System.Object
        // takes anything, and otherwise the expected class must be the declared one or derive from
        // it. A method may therefore declare a base of the expected class.
        if (parameter == systemObject || sr::IsSubclassOf(expected[i], parameter))
            continue;
        std::string names;
        // Lists the whole expected signature and not just the parameter that failed: two classes A
        // and B read "A and B."
        for (int32_t j = 0; j < expectedCount; ++j)
            names += std::string(expected[j] ? expected[j]->name : "") + (j + 1 < expectedCount ? " and " : ".");
        LogUserScriptCacheError(std::string("Script error(") + scriptClass.name + "): " + method.name +
                                    ".\nThe function parameters have to be of type: " + names +
                                    "\nThe function will be ignored.",
                                115, scriptInstanceID);
        return false;
    }
    return true;
}

// The kinds that can be used get an empty string, so an empty answer means there is nothing to
// report. The text for a missing class leaves the name out.
std::string GetScriptTypeErrorMessage(int32_t scriptType, const std::string& fullClassName)
{
    const std::string name = fullClassName.empty() ? "Unknown" : fullClassName;
    switch (scriptType)
    {
    case kScriptTypeNotInitialized: return "The class named '" + name + "' is not yet initialized!";
    case kScriptTypeNotDerived:
        return "The class named '" + name + "' is not derived from UserBehaviour or ScriptableObject!";
    case kScriptTypeAbstract: return "The class named '" + name + "' is abstract. The script class can't be abstract!";
    case kScriptTypeGeneric:
        return "The class named '" + name + "' is generic. Generic UserBehaviours are not supported!";
    case kScriptTypeClassNotFound: return "The referenced script on this Behaviour is missing!";
    default: return "";
    }
}

#include "Runtime/Player/iOS/ScriptMessageQueue.h"

#include <string_view>

#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"

using Kolvi::GameObject;

namespace
{
constexpr int32_t kMaximumConversionDepth = 10;

// How many conversions are running, nested arrays included. Main thread only.
int32_t g_ConversionDepth = 0;

struct ConversionDepthGuard
{
    ConversionDepthGuard() { ++g_ConversionDepth; }
    ~ConversionDepthGuard() { --g_ConversionDepth; }
    ConversionDepthGuard(const ConversionDepthGuard&) = delete;
    ConversionDepthGuard& operator=(const ConversionDepthGuard&) = delete;
};

// An active object of that name or path first; else any game object, so that a message to an
// inactive object reports that it has no receiver rather than that it does not exist.
GameObject* FindMessageTarget(std::string_view path)
{
    if (Transform* active = FindTransformByPath(path))
        return active->GetGameObjectPtr();
    const bool rooted = !path.empty() && path.front() == '/';
    if (rooted)
        path.remove_prefix(1);
    if (path.empty())
        return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    FindObjectsOfClass(kClassID_GameObject, gameObjects, false);
    for (Object* object : gameObjects)
    {
        GameObject& gameObject = static_cast<GameObject&>(*object);
        Transform* transform = gameObject.QueryTransform();
        if (std::string_view(gameObject.GetName()) != first || !transform || (rooted && transform->GetParent()))
            continue;
        if (rest.empty())
            return &gameObject;
        if (Transform* found = transform->Find(rest, false))
            return found->GetGameObjectPtr();
    }
    return nullptr;
}

const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}
} // namespace

void ScriptMessageQueue::Queue(const char* objectName, const char* methodName, const char* text)
{
    ScriptMessage message;
    message.objectName = TextOrEmpty(objectName);
    message.methodName = TextOrEmpty(methodName);
    message.argument.stringValue = TextOrEmpty(text);
    MutexLock lock(m_Mutex);
    m_Messages.push_back(std::move(message));
}

void ScriptMessageQueue::DeliverAll()
{
    MutexLock lock(m_Mutex);
    // The size is read again after every message: those queued meanwhile go out in this pass.
    for (size_t i = 0; i < m_Messages.size(); ++i)
    {
        const ScriptMessage& message = m_Messages[i];
        GameObject* target = FindMessageTarget(message.objectName);
        if (!target)
        {
            ConsolePrint("SendMessage: object %s not found!\n", message.objectName.c_str());
            continue;
        }
        ScriptingObjectReference argument = ConvertScriptMessageValue(message.argument);
        if (!SendMessageToBehaviours(*target, message.methodName.c_str(), argument.Get()))
            ConsolePrint("SendMessage: object %s does not have receiver for function %s!\n",
                         message.objectName.c_str(), message.methodName.c_str());
    }
    m_Messages.clear();
}

size_t ScriptMessageQueue::GetQueuedCount()
{
    MutexLock lock(m_Mutex);
    return m_Messages.size();
}

ScriptMessageQueue& GetScriptMessageQueue()
{
    // Never destroyed: native code may still queue while the process exits.
    static ScriptMessageQueue* const queue = new ScriptMessageQueue;
    return *queue;
}

void QueueScriptMessage(const char* objectName, const char* methodName, const char* text)
{
    GetScriptMessageQueue().Queue(objectName, methodName, text);
}

ScriptingObjectReference ConvertScriptMessageValue(const ScriptMessageValue& value)
{
    ConversionDepthGuard depth;
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    if (!bridge || g_ConversionDepth > kMaximumConversionDepth)
        return ScriptingObjectReference();
    switch (value.type)
    {
        case kScriptMessageInt:
            return ScriptingObjectReference(bridge->BoxInt32(value.intValue));
        case kScriptMessageFloat:
            return ScriptingObjectReference(bridge->BoxFloat(value.floatValue));
        case kScriptMessageString:
            return ScriptingObjectReference(
                bridge->NewString(value.stringValue.data(), int32_t(value.stringValue.size())));
        case kScriptMessageArray:
        {
            const int32_t length = int32_t(value.arrayValue.size());
            ScriptingObjectReference array(bridge->NewObjectArray(length));
            if (array)
                for (int32_t index = 0; index < length; ++index)
                {
                    ScriptingObjectReference element = ConvertScriptMessageValue(value.arrayValue[size_t(index)]);
                    bridge->SetArrayElement(array.Get(), index, element.Get());
                }
            return array;
        }
        default:
            return ScriptingObjectReference();
    }
}

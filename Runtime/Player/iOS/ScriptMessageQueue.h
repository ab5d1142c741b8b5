#pragma once
// Results that native code outside the script layer (payments, sharing, photos, the device
// identifier) reports to the game's scripts by naming a game object, a method and a text. Any
// thread queues; the player loop delivers everything queued once a frame on the main thread,
// calling the method on the script behaviours of the named object with the text.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"
#include "Runtime/Core/Threads/Mutex.h"

enum ScriptMessageValueType : int32_t
{
    kScriptMessageInt = 2,
    kScriptMessageFloat = 3,
    kScriptMessageString = 4,
    kScriptMessageArray = 5,
};

// The argument of a message; any type but the four above delivers null.
struct ScriptMessageValue
{
    int32_t type = kScriptMessageString;
    int32_t intValue = -1;
    float floatValue = -1.0f;
    std::string stringValue;
    std::vector<ScriptMessageValue> arrayValue;
};

struct ScriptMessage
{
    std::string objectName;
    std::string methodName;
    ScriptMessageValue argument;
};

class ScriptMessageQueue
{
public:
    // Copies the texts (null reads as empty) into a message with a string argument.
    void Queue(const char* objectName, const char* methodName, const char* text);
    // Main thread, once a frame: every message in arrival order, those queued by the called
    // scripts included; then the queue is empty. The lock is held throughout (it is recursive,
    // so a called script may queue).
    void DeliverAll();
    size_t GetQueuedCount();

private:
    Mutex m_Mutex;
    // A deque keeps the message being delivered in place while the called scripts queue more.
    std::deque<ScriptMessage> m_Messages;
};

// The process-wide queue, made on first use from any thread and kept to process end.
ScriptMessageQueue& GetScriptMessageQueue();
void QueueScriptMessage(const char* objectName, const char* methodName, const char* text);

// The script value of the argument (an owned reference), null for other types, without a
// bridge, and for arrays nested more than ten deep (the elements below that level are null).
ScriptingObjectReference ConvertScriptMessageValue(const ScriptMessageValue& value);

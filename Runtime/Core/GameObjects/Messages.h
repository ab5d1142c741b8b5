#pragma once
// Messages to the components of a game object: identifiers fixed at engine start, per-class
// handler tables with inheritance, and a bit matrix of classes by messages, so that delivery
// costs one bit test per component and no lookup or allocation.
//
// Start-up order: InitializeMessages assigns the identifiers (after the class registry is
// built); the classes' initialise callbacks register their handlers; BuildMessageTables (after
// the post-initialise callbacks) resolves inheritance and fills the matrix. From then on the
// table is read-only. CleanupMessages frees it.
#include <cstdint>
#include <map>
#include <string_view>

#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

class Object;
class ClassRegistry;

// The argument of one delivery, built by the sender on its stack.
struct MessageData
{
    int32_t type = kMessageParameterNone;
    union
    {
        int64_t intValue;
        float floatValue;
        void* pointer;
    } value = {0};
    ScriptingObjectPtr scriptObject = nullptr;

    static MessageData Int(int32_t v)
    {
        MessageData data;
        data.type = kMessageParameterInt;
        data.value.intValue = v;
        return data;
    }
    static MessageData Bool(bool v)
    {
        MessageData data;
        data.type = kMessageParameterBool;
        data.value.intValue = v ? 1 : 0;
        return data;
    }
    static MessageData Float(float v)
    {
        MessageData data;
        data.type = kMessageParameterFloat;
        data.value.floatValue = v;
        return data;
    }
    // An object argument: the data type is the object's class identifier as the message declares it.
    static MessageData ObjectOfClass(int32_t classID, Object* object)
    {
        MessageData data;
        data.type = classID;
        data.value.pointer = object;
        return data;
    }

    int32_t GetInt() const { return int32_t(value.intValue); }
    bool GetBool() const { return value.intValue != 0; }
    float GetFloat() const { return value.floatValue; }
    Object* GetObject() const { return static_cast<Object*>(value.pointer); }
};

using MessageHandler = void (*)(Object& receiver, int32_t messageID, MessageData& data);
// Asked only when the general handler would take the message: does this receiver really handle it?
using CanHandleMessageQuery = bool (*)(Object& receiver, const MessageIdentifier& message, MessageData& data);

class MessageForwarder
{
public:
    MessageForwarder() = default;

    void SetHandler(int32_t messageID, MessageHandler handler, int32_t parameterType);
    void SetGeneralHandler(MessageHandler handler, CanHandleMessageQuery canHandle);
    // A handler at the identifier, or a general handler and a message scripts may receive.
    bool HasHandler(const MessageIdentifier& message) const;
    // As HasHandler, but the general handler's case asks the can-handle query.
    bool WillHandle(Object& receiver, const MessageIdentifier& message) const;
    void HandleMessage(Object& receiver, int32_t messageID, MessageData& data) const;
    // Identifiers without a handler here take the base's handler and parameter type; without a
    // general handler, the base's general handler and query.
    void AddBaseHandlers(const MessageForwarder& base);

    MessageHandler GetHandler(int32_t messageID) const
    {
        return uint32_t(messageID) < m_Handlers.size() ? m_Handlers[size_t(messageID)] : nullptr;
    }
    // 0 when the class declared none.
    int32_t GetParameterType(int32_t messageID) const
    {
        return uint32_t(messageID) < m_ParameterTypes.size() ? m_ParameterTypes[size_t(messageID)] : 0;
    }

private:
    void Grow(size_t count);

    dynamic_array<MessageHandler> m_Handlers{kMemBaseObject};
    dynamic_array<int32_t> m_ParameterTypes = dynamic_array<int32_t>(kMemBaseObject);
    MessageHandler m_GeneralHandler = nullptr;
    CanHandleMessageQuery m_CanHandle = nullptr;
};

using MessageIdentifierList = dynamic_array<MessageIdentifier*>;
using SortedMessageIdentifiers = std::map<std::string_view, MessageIdentifier*>;

// Every record whose option bit "no identifier" equals the filter (0 or 1), ordered by name
// (byte-wise). A second definition of a name logs its conflict and the first one stays.
SortedMessageIdentifiers GetSortedMessageIdentifiers(const MessageIdentifierList& list, int32_t filter);

class MessageTable
{
public:
    MessageTable();

    // Gives every record of the list whose name gets an identifier its position in the sorted
    // table; the others keep -1.
    void AssignIdentifiers(const MessageIdentifierList& list);
    // Inheritance and the supported matrix from the registrations (indexed by class identifier),
    // which are grown to the largest registered class + 1 first.
    void Build(dynamic_array<MessageForwarder>& registrations, const ClassRegistry& registry);

    bool IsSupported(int32_t classID, int32_t messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return false;
        const uint32_t bit = uint32_t(classID) + uint32_t(m_ClassCount) * uint32_t(messageID);
        return (m_Supported[bit >> 5] >> (bit & 31)) & 1;
    }
    // Switches delivery of a message to one class on or off for a while (a class that has no
    // handler for it stays off); what the class inherits to others does not change.
    void SetSupported(int32_t classID, int32_t messageID, bool supported);
    const MessageForwarder& GetForwarder(int32_t classID) const { return m_Forwarders[size_t(classID)]; }
    bool WillHandle(Object& receiver, int32_t classID, const MessageIdentifier& message) const
    {
        return uint32_t(classID) < m_Forwarders.size() && m_Forwarders[size_t(classID)].WillHandle(receiver, message);
    }

    int32_t GetClassCount() const { return m_ClassCount; }
    int32_t GetMessageCount() const { return m_MessageCount; }
    const char* GetMessageName(int32_t messageID) const { return m_Identifiers[size_t(messageID)].name; }
    int32_t GetMessageParameterType(int32_t messageID) const { return m_Identifiers[size_t(messageID)].parameterType; }
    MessageIdentifier GetMessageIdentifier(int32_t messageID) const { return m_Identifiers[size_t(messageID)]; }
    // -1 for names without an identifier.
    int32_t FindMessageID(std::string_view name) const;

private:
    dynamic_array<uint32_t> m_Supported = dynamic_array<uint32_t>(kMemPermanent);
    dynamic_array<MessageForwarder> m_Forwarders{kMemBaseObject};
    dynamic_array<MessageIdentifier> m_Identifiers{kMemBaseObject};
    std::map<std::string_view, int32_t> m_NameToID;
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
};

// The process-wide message list: the built-in records in their order, then those modules add.
MessageIdentifierList& GetMessageIdentifierList();
void RegisterMessageIdentifier(MessageIdentifier& message);

// The process-wide table and registrations (see the start-up order above).
void InitializeMessages();
void BuildMessageTables();
void CleanupMessages();
// Null before InitializeMessages and after CleanupMessages; it delivers nothing until
// BuildMessageTables ran.
MessageTable* GetMessageTable();

// For the classes' initialise callbacks, after InitializeMessages.
void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandler handler,
                            int32_t parameterType);
void RegisterAllMessagesHandler(int32_t classID, MessageHandler handler, CanHandleMessageQuery canHandle);
// The process-wide table's switch for a class and a message; nothing before the tables are built.
void SetClassMessageEnabled(int32_t classID, const MessageIdentifier& message, bool enabled);
// The largest registered class identifier derived from Component; computed once per start.
int32_t GetHighestComponentClassID();

// Delivers to one object by the class identifier in its packed word.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

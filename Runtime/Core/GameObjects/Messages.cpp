#include "Runtime/Core/GameObjects/Messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#define KV_DEFINE_BUILTIN_MESSAGE(Name, ParameterType, ScriptClass, Options)                                      \
    MessageIdentifier k##Name = {#Name, ScriptClass, -1, int32_t(ParameterType), Options};
KV_BUILTIN_MESSAGES(KV_DEFINE_BUILTIN_MESSAGE)
#undef KV_DEFINE_BUILTIN_MESSAGE

namespace
{
#define KV_LIST_BUILTIN_MESSAGE(Name, ParameterType, ScriptClass, Options) &k##Name,
MessageIdentifier* const kBuiltinMessages[] = {KV_BUILTIN_MESSAGES(KV_LIST_BUILTIN_MESSAGE)};
#undef KV_LIST_BUILTIN_MESSAGE
static_assert(std::size(kBuiltinMessages) == kBuiltinMessageCount);

bool SameScriptClass(const char* a, const char* b)
{
    return (a == nullptr || b == nullptr) ? a == b : std::strcmp(a, b) == 0;
}

struct MessageSystem
{
    MessageTable table;
    dynamic_array<MessageForwarder> registrations{kMemBaseObject};
    int32_t highestComponentClassID = -1;
};
MessageSystem* g_Messages = nullptr;

MessageForwarder& RegistrationFor(int32_t classID)
{
    const size_t needed = size_t(std::max(classID, GetHighestComponentClassID())) + 1;
    if (g_Messages->registrations.size() < needed)
        g_Messages->registrations.resize(needed);
    return g_Messages->registrations[size_t(classID)];
}
} // namespace

void MessageForwarder::Grow(size_t count)
{
    if (m_Handlers.size() < count)
    {
        m_Handlers.resize(count, nullptr);
        m_ParameterTypes.resize(count, 0);
    }
}

void MessageForwarder::SetHandler(int32_t messageID, MessageHandler handler, int32_t parameterType)
{
    if (messageID < 0)
        return;
    Grow(size_t(messageID) + 1);
    m_Handlers[size_t(messageID)] = handler;
    m_ParameterTypes[size_t(messageID)] = parameterType;
}

void MessageForwarder::SetGeneralHandler(MessageHandler handler, CanHandleMessageQuery canHandle)
{
    m_GeneralHandler = handler;
    m_CanHandle = canHandle;
}

bool MessageForwarder::HasHandler(const MessageIdentifier& message) const
{
    if (GetHandler(message.messageID))
        return true;
    return m_GeneralHandler && (message.options & kMessageOptionSendToScripts);
}

bool MessageForwarder::WillHandle(Object& receiver, const MessageIdentifier& message) const
{
    if (GetHandler(message.messageID))
        return true;
    if (!m_GeneralHandler || !(message.options & kMessageOptionSendToScripts))
        return false;
    MessageData empty;
    return m_CanHandle && m_CanHandle(receiver, message, empty);
}

void MessageForwarder::HandleMessage(Object& receiver, int32_t messageID, MessageData& data) const
{
    if (MessageHandler handler = GetHandler(messageID))
        handler(receiver, messageID, data);
    else if (m_GeneralHandler)
        m_GeneralHandler(receiver, messageID, data);
}

void MessageForwarder::AddBaseHandlers(const MessageForwarder& base)
{
    Grow(base.m_Handlers.size());
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
        if (!m_Handlers[i])
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ParameterTypes[i] = base.m_ParameterTypes[i];
        }
    if (!m_GeneralHandler)
    {
        m_GeneralHandler = base.m_GeneralHandler;
        m_CanHandle = base.m_CanHandle;
    }
}

SortedMessageIdentifiers GetSortedMessageIdentifiers(const MessageIdentifierList& list, int32_t filter)
{
    SortedMessageIdentifiers sorted;
    for (MessageIdentifier* message : list)
    {
        if (((message->options & kMessageOptionNoIdentifier) != 0) != (filter != 0))
            continue;
        auto [found, inserted] = sorted.emplace(message->name, message);
        if (inserted)
            continue;
        const MessageIdentifier& first = *found->second;
        if (first.parameterType != message->parameterType ||
            !SameScriptClass(first.scriptParameterClass, message->scriptParameterClass))
            KV_LOG_ERROR(std::string("There are conflicting definitions of the message: ") + message->name +
                         ". The parameter of one message has to be the same across all definitions of that message.");
        if (first.options != message->options)
            KV_LOG_ERROR(std::string("There are conflicting options of the message: ") + message->name);
    }
    return sorted;
}

MessageTable::MessageTable() = default;

void MessageTable::AssignIdentifiers(const MessageIdentifierList& list)
{
    const SortedMessageIdentifiers sorted = GetSortedMessageIdentifiers(list, 0);
    m_Identifiers.clear();
    m_NameToID.clear();
    m_Identifiers.reserve(sorted.size());
    for (const auto& [name, message] : sorted)
    {
        m_NameToID.emplace(name, int32_t(m_Identifiers.size()));
        MessageIdentifier copy = *message;
        copy.messageID = int32_t(m_Identifiers.size());
        m_Identifiers.push_back(copy);
    }
    m_MessageCount = int32_t(m_Identifiers.size());
    for (MessageIdentifier* message : list)
        message->messageID = FindMessageID(message->name);
}

int32_t MessageTable::FindMessageID(std::string_view name) const
{
    auto found = m_NameToID.find(name);
    return found == m_NameToID.end() ? -1 : found->second;
}

void MessageTable::Build(dynamic_array<MessageForwarder>& registrations, const ClassRegistry& registry)
{
    int32_t largestClassID = 0;
    for (int32_t classID = 0; classID < kClassIDCount; ++classID)
        if (registry.FindClassRecord(classID))
            largestClassID = classID;
    if (registrations.size() < size_t(largestClassID) + 1)
        registrations.resize(size_t(largestClassID) + 1);

    for (int32_t classID = 0; classID < int32_t(registrations.size()); ++classID)
    {
        if (!registry.FindClassRecord(classID))
            continue;
        for (int32_t base = registry.GetSuperClassID(classID); base > kClassID_Object;
             base = registry.GetSuperClassID(base))
            registrations[size_t(classID)].AddBaseHandlers(registrations[size_t(base)]);
    }

    m_Forwarders = registrations;
    m_ClassCount = int32_t(m_Forwarders.size());
    const size_t bits = size_t(m_ClassCount) * size_t(m_MessageCount);
    m_Supported.clear();
    m_Supported.resize((bits + 31) / 32, 0u);

    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[size_t(classID)];
        for (const MessageIdentifier& message : m_Identifiers)
        {
            if (!forwarder.HasHandler(message))
                continue;
            const int32_t declared = forwarder.GetParameterType(message.messageID);
            if (declared != 0 && declared != message.parameterType)
            {
                KV_LOG_ERROR(FormatString("The message: %s in the class with classID: %d uses a parameter type that is "
                                          "different from the message's parameter type: %d != %d.",
                                          message.name, classID, declared, message.parameterType));
                continue;
            }
            const uint32_t bit = uint32_t(classID) + uint32_t(m_ClassCount) * uint32_t(message.messageID);
            m_Supported[bit >> 5] |= 1u << (bit & 31);
        }
    }
    registrations.clear();
}

void MessageTable::SetSupported(int32_t classID, int32_t messageID, bool supported)
{
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
        return;
    const MessageForwarder& forwarder = m_Forwarders[size_t(classID)];
    const MessageIdentifier& message = m_Identifiers[size_t(messageID)];
    const int32_t declared = forwarder.GetParameterType(messageID);
    const bool handled = forwarder.HasHandler(message) && (declared == 0 || declared == message.parameterType);
    const uint32_t bit = uint32_t(classID) + uint32_t(m_ClassCount) * uint32_t(messageID);
    if (supported && handled)
        m_Supported[bit >> 5] |= 1u << (bit & 31);
    else
        m_Supported[bit >> 5] &= ~(1u << (bit & 31));
}

MessageIdentifierList& GetMessageIdentifierList()
{
    // Never destroyed: its block comes from the engine's allocators, which the engine's clean-up
    // ends before the process exits, so a destructor at exit could no longer free it.
    static MessageIdentifierList& list = *[] {
        auto* builtins = new MessageIdentifierList(kMemPermanent);
        builtins->assign(std::begin(kBuiltinMessages), std::end(kBuiltinMessages));
        return builtins;
    }();
    return list;
}

void RegisterMessageIdentifier(MessageIdentifier& message)
{
    GetMessageIdentifierList().push_back(&message);
}

void InitializeMessages()
{
    CleanupMessages();
    g_Messages = KV_NEW(MessageSystem, kMemBaseObject);
    g_Messages->table.AssignIdentifiers(GetMessageIdentifierList());
}

void BuildMessageTables()
{
    if (g_Messages && GetClassRegistry())
        g_Messages->table.Build(g_Messages->registrations, *GetClassRegistry());
}

void CleanupMessages()
{
    KV_DELETE(g_Messages, kMemBaseObject);
    g_Messages = nullptr;
}

MessageTable* GetMessageTable()
{
    return g_Messages ? &g_Messages->table : nullptr;
}

void SetClassMessageEnabled(int32_t classID, const MessageIdentifier& message, bool enabled)
{
    if (MessageTable* table = GetMessageTable())
        table->SetSupported(classID, message.messageID, enabled);
}

void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandler handler,
                            int32_t parameterType)
{
    if (g_Messages && classID >= 0)
        RegistrationFor(classID).SetHandler(message.messageID, handler, parameterType);
}

void RegisterAllMessagesHandler(int32_t classID, MessageHandler handler, CanHandleMessageQuery canHandle)
{
    if (g_Messages && classID >= 0)
        RegistrationFor(classID).SetGeneralHandler(handler, canHandle);
}

int32_t GetHighestComponentClassID()
{
    if (!g_Messages)
        return -1;
    if (g_Messages->highestComponentClassID < 0)
        for (int32_t classID = 0; classID < kClassIDCount; ++classID)
            if (IsDerivedFrom(classID, kClassID_Component))
                g_Messages->highestComponentClassID = classID;
    return g_Messages->highestComponentClassID;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    const MessageTable* table = GetMessageTable();
    const int32_t classID = object.GetCachedClassID();
    if (table && table->IsSupported(classID, message.messageID))
        table->GetForwarder(classID).HandleMessage(object, message.messageID, data);
}

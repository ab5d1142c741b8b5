/*
 * Turns a received script call into typed arguments and runs the matching method on a component.
 * CallRPCMethod looks the method up, unpacks the stream against its declared parameters and
 * invokes it only if all of that succeeded. The file also holds two process-wide values: the list
 * of RPC names and the pointer to the current NetworkScriptCalls object.
 */
#include "Runtime/Network/NetworkScriptCalls.h"

#include <algorithm>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"

namespace {

NetworkScriptCalls* g_ScriptCalls = nullptr;
std::vector<std::string> g_ScriptRPCNames;

// One plain value; false when the kind is not one a parameter takes.
bool UnpackPlain(NetStatePacker& packer, RPCParameterType type, RPCArgument& argument)
{
    // True means only that the kind is known. A failed read shows up in packer.IsOk(), which the
    // caller checks after its loop.
    switch (type)
    {
    case RPCParameterType::kBool:
        packer.SerializeBool(argument.boolValue);
        return true;
    case RPCParameterType::kInt:
    case RPCParameterType::kNetworkPlayer:
        packer.SerializeInt(argument.intValue);
        return true;
    case RPCParameterType::kFloat:
        packer.SerializeFloat(argument.floatValue, 0);
        return true;
    case RPCParameterType::kString: {
        // Read into a local first, so a failed read leaves stringValue untouched.
        std::string text;
        packer.SerializeString(text);
        if (packer.IsOk())
            argument.stringValue = std::move(text);
        return true;
    }
    case RPCParameterType::kViewID:
        packer.SerializeViewID(argument.viewID);
        return true;
    case RPCParameterType::kVector3:
        packer.SerializeVector3(argument.vector3, 0);
        return true;
    case RPCParameterType::kQuaternion:
        packer.SerializeQuaternion(argument.quaternion, 0);
        return true;
    // kByte ends up here too: it is accepted as an array element but not as a parameter of its
    // own.
    default:
        return false;
    }
}

} // namespace

// Bytes one element takes in the stream; 0 marks a kind that can't be an array element, such as
// kString, which has no fixed size.
int32_t GetRPCArrayElementSize(RPCParameterType elementType)
{
    switch (elementType)
    {
    case RPCParameterType::kBool:
    case RPCParameterType::kByte:
        return 1;
    case RPCParameterType::kInt:
    case RPCParameterType::kFloat:
    case RPCParameterType::kNetworkPlayer:
        return 4;
    case RPCParameterType::kViewID:
    case RPCParameterType::kVector3:
        return 12;
    case RPCParameterType::kQuaternion:
        return 16;
    default:
        return 0;
    }
}

// The packer must read from this same stream, because array counts go through the packer and array
// bytes come straight from the stream. After false, arguments may hold a partial list and must not
// be used.
bool UnpackRPCArguments(NetStatePacker& packer, NetKit::BitStream& stream, std::span<const RPCParameter> parameters,
                        const NetworkMessageInfoRecord& info, std::vector<RPCArgument>& arguments)
{
    arguments.clear();
    arguments.reserve(parameters.size());
    for (const RPCParameter& parameter : parameters)
    {
        RPCArgument& argument = arguments.emplace_back();
        argument.type = parameter.type;
        if (parameter.type == RPCParameterType::kMessageInfo)
        {
            // Filled from the caller's record, so it takes no bits from the stream.
            argument.info = info;
            continue;
        }
        if (parameter.type == RPCParameterType::kArray)
        {
            const int32_t elementSize = GetRPCArrayElementSize(parameter.elementType);
            if (elementSize == 0)
                return false;
            // Five kVector3 elements need 60 bytes: with 479 bits unread, 479 / 8 gives 59 and the
            // call is refused. Widening to 64 bits keeps the product from overflowing.
            packer.SerializeInt(argument.count);
            // The count comes from outside: it must fit in the bits left before anything is made.
            if (!packer.IsOk() || argument.count < 0 ||
                uint64_t(argument.count) * uint64_t(elementSize) > stream.GetUnreadBits() / 8)
                return false;
            argument.elementType = parameter.elementType;
            argument.elements.resize(size_t(argument.count) * size_t(elementSize));
            if (!stream.ReadBytes(argument.elements.data(), argument.elements.size()))
                return false;
            continue;
        }
        if (!UnpackPlain(packer, parameter.type, argument))
            return false;
    }
    return packer.IsOk();
}

NetworkScriptCalls::CallOutcome NetworkScriptCalls::CallRPCMethod(Kolvi::Component& component, std::string_view name,
                                                                  NetKit::BitStream& parameters,
                                                                  const NetworkMessageInfoRecord& info,
                                                                  std::vector<RPCArgument>& scratch)
{
    // On a failed lookup the outcome still carries the result and class name, and scratch keeps
    // its old contents.
    const Lookup lookup = FindRPCMethod(component, name);
    CallOutcome outcome{lookup.result, false, false, lookup.className};
    if (lookup.result != kFound)
        return outcome;
    NetStatePacker packer(parameters, true);
    outcome.unpacked = UnpackRPCArguments(packer, parameters, lookup.parameters, info, scratch);
    // The && keeps the method from running on partly read arguments.
    outcome.ran = outcome.unpacked && InvokeRPCMethod(component, lookup.method, scratch);
    return outcome;
}

void RegisterScriptRPCName(const std::string& name)
{
    // A repeated name stops here, so the manager isn't told twice.
    if (std::find(g_ScriptRPCNames.begin(), g_ScriptRPCNames.end(), name) != g_ScriptRPCNames.end())
        return;
    g_ScriptRPCNames.push_back(name);
    // Without a manager the name is just kept in the list, where GetScriptRPCNames exposes it.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPCName(name);
}

const std::vector<std::string>& GetScriptRPCNames()
{
    return g_ScriptRPCNames;
}

void SetNetworkScriptCalls(NetworkScriptCalls* calls)
{
    // Only the pointer is stored and nothing here deletes the object; null clears it.
    g_ScriptCalls = calls;
}

NetworkScriptCalls* GetNetworkScriptCalls()
{
    return g_ScriptCalls;
}

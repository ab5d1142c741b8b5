#pragma once
// What the network layer needs of the scripting bridge to run an arriving remote call: a script
// component's method of a name with its parameter kinds, and its invocation with unpacked values.
// The network layer sits below the bridge, which installs its implementation at start-up; until
// then no component is a script and no call finds a method.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

namespace Kolvi {
class Component;
}
namespace NetKit {
class BitStream;
}
class NetStatePacker;

// The kinds of parameter an arriving call fills; an array's element kind is one of the plain ones.
enum class RPCParameterType : int32_t
{
    kBool,
    kByte,
    kInt,
    kFloat,
    kString,
    kNetworkPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    kMessageInfo,
    kArray,
    kUnsupported,
};

struct RPCParameter
{
    RPCParameterType type = RPCParameterType::kUnsupported;
    // Arrays only.
    RPCParameterType elementType = RPCParameterType::kUnsupported;
};

// A method's parameter kinds, kept inline: a look-up on every arriving call allocates nothing.
// More parameters than it holds read as one unsupported kind, so that no record fits.
class RPCParameterList
{
public:
    static constexpr size_t kCapacity = 16;

    RPCParameterList() = default;
    RPCParameterList(std::initializer_list<RPCParameter> parameters) { Assign(parameters); }
    RPCParameterList(std::span<const RPCParameter> parameters) { Assign(parameters); }
    RPCParameterList& operator=(std::span<const RPCParameter> parameters)
    {
        Assign(parameters);
        return *this;
    }

    void push_back(const RPCParameter& parameter)
    {
        if (m_Count == kCapacity)
        {
            *this = {RPCParameter{}};
            return;
        }
        m_Parameters[m_Count++] = parameter;
    }
    size_t size() const { return m_Count; }
    const RPCParameter* begin() const { return m_Parameters.data(); }
    const RPCParameter* end() const { return m_Parameters.data() + m_Count; }
    operator std::span<const RPCParameter>() const { return {m_Parameters.data(), m_Count}; }

private:
    void Assign(std::span<const RPCParameter> parameters)
    {
        m_Count = 0;
        for (const RPCParameter& parameter : parameters)
            push_back(parameter);
    }

    std::array<RPCParameter, kCapacity> m_Parameters{};
    size_t m_Count = 0;
};

// The bytes an array element takes on the wire and in a script array; 0 for a kind no array carries.
int32_t GetRPCArrayElementSize(RPCParameterType elementType);

// The message info a script parameter receives.
struct NetworkMessageInfoRecord
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

// One unpacked parameter value.
struct RPCArgument
{
    RPCParameterType type = RPCParameterType::kUnsupported;
    bool boolValue = false;
    int32_t intValue = 0;
    float floatValue = 0;
    // Null when the text could not be decoded.
    std::optional<std::string> stringValue;
    NetworkViewID viewID;
    Vector3f vector3 = Vector3f::zero;
    Quaternionf quaternion = Quaternionf::identity;
    NetworkMessageInfoRecord info;
    // Arrays: the element kind, the count and the elements' raw bytes.
    RPCParameterType elementType = RPCParameterType::kUnsupported;
    int32_t count = 0;
    std::vector<uint8_t> elements;
};

// Unpacks one value per parameter from the packer's stream (a message info takes nothing). False
// when a kind is not supported or the record ends early; an array's count is checked against the
// bits left before anything is allocated.
bool UnpackRPCArguments(NetStatePacker& packer, NetKit::BitStream& stream, std::span<const RPCParameter> parameters,
                        const NetworkMessageInfoRecord& info, std::vector<RPCArgument>& arguments);

class NetworkScriptCalls
{
public:
    enum LookupResult : int32_t
    {
        kNotAScript,
        // A script whose class has no method of that name.
        kNotFound,
        // A script component whose script instance could not be made.
        kScriptMissing,
        kWithoutRPCAttribute,
        kFound,
    };
    struct Lookup
    {
        LookupResult result = kNotAScript;
        const void* method = nullptr;
        RPCParameterList parameters;
        // The script class's name, which outlives the call.
        const char* className = "";
    };

    // What running an arriving call on one component came to.
    struct CallOutcome
    {
        LookupResult result = kNotAScript;
        // kFound only: the values fitted the parameters, and then the method ran without throwing.
        bool unpacked = false;
        bool ran = false;
        const char* className = "";
    };

    virtual ~NetworkScriptCalls() = default;
    virtual Lookup FindRPCMethod(Kolvi::Component& component, std::string_view name) = 0;
    // Looks the method up and, when found, unpacks the values (from the read position of
    // `parameters` on, which the caller sets back for the next script) and runs the method. Here
    // through FindRPCMethod, UnpackRPCArguments (into `scratch`) and InvokeRPCMethod; the runtime's
    // bridge keeps its look-ups per script class and decodes straight into the invocation.
    virtual CallOutcome CallRPCMethod(Kolvi::Component& component, std::string_view name,
                                      NetKit::BitStream& parameters, const NetworkMessageInfoRecord& info,
                                      std::vector<RPCArgument>& scratch);
    // Whether only the game object's script behaviours (its kept list) can take calls; when false,
    // every component is offered each call.
    virtual bool OnlyScriptBehavioursTakeCalls() const { return false; }
    // The script's built-in "OnNetworkInstantiate" (kNotFound when its class has none).
    virtual Lookup FindNetworkInstantiateMethod(Kolvi::Component& component) = 0;
    // Runs the method with the values; false when it threw (the bridge logs the exception against
    // the script). A returned enumerator runs as a coroutine of the script.
    virtual bool InvokeRPCMethod(Kolvi::Component& component, const void* method,
                                 std::span<const RPCArgument> arguments) = 0;
    // Packs or unpacks an observed script's state through its "OnSerializeNetworkView" (nothing
    // when its object is inactive or it has no such method); false when the component is not a
    // script.
    virtual bool SerializeNetworkView(Kolvi::Component& component, NetStatePacker& packer,
                                      const NetworkMessageInfoRecord& info) = 0;
};

// A script method name that remote calls may name: every network manager, present and later,
// takes calls under it. Main thread (the scripting bridge calls it as it learns a class).
void RegisterScriptRPCName(const std::string& name);
const std::vector<std::string>& GetScriptRPCNames();

// Null uninstalls. Main thread.
void SetNetworkScriptCalls(NetworkScriptCalls* calls);
NetworkScriptCalls* GetNetworkScriptCalls();

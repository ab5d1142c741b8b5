#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// The virtual operations a header's class declares, by name (destructors left out).
std::set<std::string> DeclaredVirtuals(const std::string& header, const std::string& className)
{
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream file(folder / header);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const size_t begin = source.find("\nclass " + className);
    const size_t end = source.find("\n};", begin);
    EXPECT_NE(begin, std::string::npos) << header;
    const std::string body = source.substr(begin, end - begin);
    std::set<std::string> names;
    const std::regex declaration(R"(\bvirtual\s+[^;{(~]*?\b(\w+)\s*\()");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), declaration); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

enum class Listed
{
    Command,
    Synchronous,
};

// Every name the list gives an operation: a command's own, or the operation it names.
std::multimap<std::string, Listed> ListedOperations()
{
    std::multimap<std::string, Listed> listed;
    auto add = [&](const char* command, const char* kind, const char* operation) {
        const std::string kindName = kind;
        if (kindName == "Stream")
            return;
        const bool namesOperation = (kindName == "Own" || kindName == "Sync") && operation[0] != '\0';
        listed.emplace(namesOperation ? operation : command, Listed::Command);
    };
#define KOLVI_TEST_LISTED(name, id, kind, ...) add(#name, #kind, "" #__VA_ARGS__);
    KOLVI_GFX_COMMANDS(KOLVI_TEST_LISTED)
#undef KOLVI_TEST_LISTED
#define KOLVI_TEST_SYNCHRONOUS(name) listed.emplace(#name, Listed::Synchronous);
    KOLVI_GFX_SYNCHRONOUS_OPERATIONS(KOLVI_TEST_SYNCHRONOUS)
#undef KOLVI_TEST_SYNCHRONOUS
    return listed;
}

// The interface is checked against the list in both directions: a new virtual is either a
// command (expanded for pass-through ones) or marked synchronous, and nothing listed is stale.
TEST(GfxCommands, TheListCoversEveryVirtualOfTheInterfaceNotMarkedSynchronous)
{
    std::set<std::string> virtuals = DeclaredVirtuals("GfxDevice.h", "GfxDevice");
    const std::set<std::string> threadable = DeclaredVirtuals("GfxThreadableDevice.h", "GfxThreadableDevice");
    ASSERT_GT(virtuals.size(), 150u);
    ASSERT_EQ(threadable.size(), 4u);
    virtuals.insert(threadable.begin(), threadable.end());

    const std::multimap<std::string, Listed> listed = ListedOperations();
    for (const std::string& name : virtuals)
        EXPECT_EQ(listed.count(name), 1u) << name << " is neither a command nor marked synchronous (or both)";
    for (const auto& [name, how] : listed)
        EXPECT_TRUE(virtuals.count(name)) << name << " is listed but the interface has no such operation";
}

TEST(GfxCommands, IdsAreDistinctAndInsideTheStreamRange)
{
    std::set<uint32_t> ids;
#define KOLVI_TEST_ID(name, id, ...)                                   \
    EXPECT_TRUE(ids.insert(id).second) << #name " repeats its id";     \
    EXPECT_GE(uint32_t(id), kGfxCommandFirst);                         \
    EXPECT_LT(uint32_t(id), kGfxCommandEnd);
    KOLVI_GFX_COMMANDS(KOLVI_TEST_ID)
#undef KOLVI_TEST_ID
}

// A value for each parameter of an operation, distinct by position where it is recorded.
template <class T>
std::decay_t<T> SampleArgument(int32_t position)
{
    using Value = std::decay_t<T>;
    if constexpr (std::is_same_v<Value, bool>)
        return true;
    else if constexpr (std::is_integral_v<Value> || std::is_enum_v<Value>)
        return Value(position + 3);
    else if constexpr (std::is_floating_point_v<Value>)
        return Value(0.5 + position);
    else if constexpr (std::is_pointer_v<Value>)
        return nullptr;
    else if constexpr (std::is_same_v<Value, GfxRect>)
        return GfxRect{position + 1, position + 2, position + 30, position + 40};
    else
        return Value().SetIdentity();
}

template <class... Parameters, size_t... Positions>
void CallWithSamples(GfxDevice& device, void (GfxDevice::*operation)(Parameters...), std::index_sequence<Positions...>)
{
    (device.*operation)(SampleArgument<Parameters>(int32_t(Positions))...);
}

template <class... Parameters>
void CallWithSamples(GfxDevice& device, void (GfxDevice::*operation)(Parameters...))
{
    CallWithSamples(device, operation, std::index_sequence_for<Parameters...>());
}

// Every operation whose client method is expanded from the list, called with sample values.
void CallEveryForwardedOperation(GfxDevice& device)
{
#define KOLVI_TEST_FORWARDED(name, id, kind, ...) KOLVI_GFX_IF_FORWARDED(kind, CallWithSamples(device, &GfxDevice::name);)
    KOLVI_GFX_COMMANDS(KOLVI_TEST_FORWARDED)
#undef KOLVI_TEST_FORWARDED
}

// What the client writes, the worker reads and the recording device records all come from the
// one list: each expanded operation reaches the real device, through the ring or forwarded, as
// the direct call does.
TEST(GfxCommands, EveryExpandedOperationReachesTheRealDeviceWithItsArguments)
{
    RecordingGfxDevice direct(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(direct.Initialize());
    direct.ClearCalls();
    CallEveryForwardedOperation(direct);
    const std::vector<RecordedGfxDeviceCall> expected = direct.GetCalls();
    ASSERT_GT(expected.size(), 10u);

    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    for (const bool threaded : {false, true})
    {
        auto client = std::make_unique<GfxDeviceClient>(threaded, 64 * 1024);
        ASSERT_TRUE(client->StartWorker(kGfxRendererOpenGLES3x));
        auto& real = static_cast<RecordingGfxDevice&>(GetRealGfxDevice());
        real.ClearCalls();
        CallEveryForwardedOperation(*client);
        client->FinishRendering();
        std::vector<RecordedGfxDeviceCall> arrived = real.GetCalls();
        std::erase_if(arrived, [](const RecordedGfxDeviceCall& call) {
            return call.call == GfxDeviceCall::FinishRendering || call.call == GfxDeviceCall::AcquireThreadOwnership ||
                   call.call == GfxDeviceCall::ReleaseThreadOwnership;
        });
        EXPECT_EQ(arrived, expected) << "threaded " << threaded;
    }
    SetGfxDeviceFactory({});
}
}  // namespace

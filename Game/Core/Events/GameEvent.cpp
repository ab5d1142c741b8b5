/*
 * Reflects the event base classes and builds and prints the outcome events' success flag and
 * message.
 */
#include "Game/Core/Events/GameEvent.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"

namespace GameCore
{
KV_REFLECT(GameEvent, kCoreNamespace, "GameEvent", kGameAssembly) {}

// The reflected name is "ResultEvent", not the C++ name.
KV_REFLECT(ResultEventBase, kCoreNamespace, "ResultEvent", kGameAssembly)
{
    KV_F(Success);
    KV_F(Message);
}

// A null message becomes the empty string, so only `Dispose` leaves null.
ResultEventBase::ResultEventBase(bool success, sr::Ref<sr::String> message)
    : Success(success), Message(message ? std::move(message) : sr::String::Empty())
{
}

std::string ResultEventBase::DescribeResult() const
{
    return std::string(Success ? "True" : "False") + " \"" + Utf8(Message.Get()) + "\"";
}
} // namespace GameCore

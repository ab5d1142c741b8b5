#pragma once
// The native side's way of answering the game's scripts: a script message (object, method, one
// text) handed to the engine's queue, which delivers it on the main thread in a later frame. Every
// answer of the glue goes to the object "IosPlatformUtil". IosPlatformUtil is also the glue's
// start-up: the application delegate calls Init at the end of launching.
#include <string>

namespace NativeGlue {

inline constexpr const char* kScriptObjectName = "IosPlatformUtil";

// The message operation every glue class that answers the scripts carries.
class ScriptMessageSender
{
public:
    // Method first, object second, the argument text third; any thread.
    void sendMessage(const std::string& method, const std::string& object, const std::string& param) const;
};

class IosPlatformUtil : public ScriptMessageSender
{
public:
    static IosPlatformUtil& sharedInstance();
    // Starts the native services: the WeChat Pay manager and the App Store observer, so that a
    // transaction an earlier run left unfinished is delivered during launch.
    void Init(const void* rootViewController);
    // The controller Init was given: the bank-card SDK presents over it.
    const void* RootViewController() const { return m_RootViewController; }

private:
    const void* m_RootViewController = nullptr;
};

} // namespace NativeGlue

/*
 * Fills a LogEnvironment with functions that call the script API, turning managed strings into the
 * plain text the log writer uses and back. Calls go out through the platform, folder, console and
 * time functions; engine lines come in through the receiver. Nothing is queried while the
 * environment is built, only when the writer calls a member.
 */
#include "Game/Platform/Log/ScriptLogEnvironment.h"

#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Logging.h"

namespace GamePlatform {
namespace {

std::string Utf8Of(const sr::Ref<sr::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

// The view points into the managed string, so it is valid only while that string lives; a null
// string gives an empty view.
std::u16string_view ViewOf(const sr::Ref<sr::String>& text)
{
    return text ? text->View() : std::u16string_view();
}

void LogToEngine(int type, std::u16string_view text)
{
    const sr::Ref<sr::String> message = sr::String::New(text);
    // The log writer's console thread calls this: once the engine's log handler is gone (the
    // process is ending) a line has nowhere to go, and an error would end the process from that
    // thread, so the line is dropped.
    try
    {
        // Only errors and warnings keep their kind; any other type, exceptions (4) included, is
        // logged as an ordinary line.
        switch (type)
        {
        case LogWriter::kEngineError:
            KolviEngine::Debug::LogError(message.Get());
            break;
        case LogWriter::kEngineWarning:
            KolviEngine::Debug::LogWarning(message.Get());
            break;
        default:
            KolviEngine::Debug::Log(message.Get());
            break;
        }
    }
    catch (const sr::ManagedException&)
    {
    }
}

void AddEngineLogReceiver(LogEnvironment::LogReceiver receiver)
{
    KolviEngine::Application::add_logMessageReceived(KolviEngine::LogCallback::FromLambda(
        [receiver = std::move(receiver)](sr::Ref<sr::String> text, sr::Ref<sr::String> stackTrace, int32_t type) {
            // The two strings are released when this lambda returns, so a receiver that keeps the
            // text must copy it.
            receiver(ViewOf(text), ViewOf(stackTrace), type);
        }));
}

LocalTimeOfDay ClassLibraryLocalTime()
{
    // The time is read once: separate reads around a full second could pair the old second with
    // the new millisecond.
    const sr::DateTime now = sr::DateTime::get_Now();
    return {now.get_Hour(), now.get_Minute(), now.get_Second(), now.get_Millisecond()};
}

} // namespace

LogEnvironment ScriptLogEnvironment()
{
    LogEnvironment environment;
    environment.platform = [] { return static_cast<int>(KolviEngine::Application::get_platform()); };
    environment.persistentDataPath = [] { return Utf8Of(KolviEngine::Application::get_persistentDataPath()); };
    environment.dataPath = [] { return Utf8Of(KolviEngine::Application::get_dataPath()); };
    environment.consoleLog = &LogToEngine;
    environment.addLogReceiver = &AddEngineLogReceiver;
    environment.localTime = &ClassLibraryLocalTime;
    return environment;
}

} // namespace GamePlatform

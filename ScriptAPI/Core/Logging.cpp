/*
 * Carries script log calls to the engine and turns call stacks and exceptions into text. Debug
 * forwards to one shared LogChannel, which filters by type and hands what passes to its handler;
 * DebugLogHandler formats the text and makes the engine call. StackTraceUtility writes the current
 * frames as text, joins the traces of nested exceptions and tidies finished traces, using the
 * project folder stored beforehand. The unhandled-exception handler reports through Debug as well,
 * so the channel's switch and filter apply to its reports too, and then calls the engine's own
 * handler.
 */
#include "ScriptAPI/Core/Logging.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

// The fixed texts of stack-trace formatting and post-processing, and of the unhandled-exception
// report.
namespace StackTraceTexts {
// A formatted frame: "Namespace.Class:Method (Type1, Type2)".
constexpr std::string_view kNameSeparator = ".";
constexpr std::string_view kMemberSeparator = ":";
constexpr std::string_view kOpening = " (";
constexpr std::string_view kListSeparator = ", ";
constexpr std::string_view kClosing = ")";
constexpr std::string_view kPositionPrefix = " (at ";
constexpr std::string_view kLineEnd = "\n";
// Frames of the runtime's class library and of the logging machinery.
constexpr std::array<std::string_view, 6> kSystemFramePrefixes = {
    "System.", "KolviEngine.Debug:", "KolviEngine.LogChannel:", "KolviEngine.DebugLogHandler:",
    "KolviEngine.StackTraceUtility:", "KolviEngine.UnhandledExceptionHandler:"};
// Post-processing markers.
constexpr std::string_view kIgnoreMarker = "(engine call)";
// Ends the output only when engine internals are stripped; otherwise it is copied like any other
// line.
constexpr std::string_view kStopMarker = "--- end of script frames ---";
constexpr std::string_view kCutMarker = " (";
// Searched for anywhere in a line and dropped whether or not internals are stripped, unlike the
// system prefixes, which count only at the start of a line.
constexpr std::array<std::string_view, 3> kDropMarkers = {"KolviEngine.StackTraceUtility:",
                                                          "KolviEngine.DebugLogHandler:", "KolviEngine.LogChannel:"};
constexpr std::string_view kInternalFrameMarker = "[internal ";
constexpr std::string_view kClosingBracket = "]";
constexpr std::string_view kPrefixMarker = "at ";
constexpr std::string_view kAddressMarker = " [0x";
constexpr std::string_view kMissingFileMarker = "<unknown file>";
// Replaced by kPositionPrefix with a closing bracket added, so " @at Door.cs:12" becomes " (at
// Door.cs:12)".
constexpr std::string_view kPositionMarker = " @at ";
// Exceptions.
constexpr std::string_view kDescriptionSeparator = ": ";
constexpr std::string_view kRethrowPrefix = "Rethrown as ";
constexpr std::string_view kNullExceptionMessage = "The exception object is null.";
constexpr std::string_view kNotAnExceptionMessage = "The object is not an exception.";
constexpr std::string_view kUnhandledTitle = "Unhandled exception: ";
constexpr std::string_view kInnerTitle = "Inner exception: ";
static_assert(kPrefixMarker.size() == 3 && kPositionMarker.size() == 5);
} // namespace StackTraceTexts

// Without an argument array the format is passed on as it stands, braces included. With an array,
// a null format counts as empty text. No filtering happens here: the channel has already decided.
void DebugLogHandler::LogFormat(LogType type, KolviEngine::Object* context, sr::String* format, ArgumentArray* arguments)
{
    sr::Ref<sr::String> text;
    if (arguments)
    {
        // Plain pointers are enough, because the array holds the references until formatting is
        // done.
        std::vector<sr::Object*> raw;
        for (uintptr_t i = 0; i < arguments->Length(); ++i)
            raw.push_back((*arguments)[i].Get());
        text = sr::FormatObjects(format ? format->View() : std::u16string_view(), raw);
    }
    else
        text = sr::Ref<sr::String>(format);
    InternalCalls::DebugLogHandler_Internal_Log(type, text.Get(), context);
}

void DebugLogHandler::LogException(sr::Exception* exception, KolviEngine::Object* context)
{
    InternalCalls::DebugLogHandler_Internal_LogException(exception, context);
}

// Types are compared by their number: those up to and including the filter pass. Exceptions pass
// whatever the filter is, but nothing passes once the channel is switched off.
bool LogChannel::IsLogTypeAllowed(LogType type) const
{
    return m_LogEnabled && (type <= m_FilterLogType || type == LogType::Exception);
}

void LogChannel::Log(LogType type, sr::Object* message, KolviEngine::Object* context)
{
    if (!IsLogTypeAllowed(type))
        return;
    // The message travels as an argument of "{0}" and not as the format, so braces in it, as in
    // "{5}", are printed and not read as placeholders. A null message prints "Null".
    sr::Ref<ArgumentArray> arguments = ArgumentArray::New(1);
    (*arguments)[0] = sr::Ref<sr::Object>(message ? message->ToString() : KV_STR(u"Null"));
    m_LogHandler->LogFormat(type, context, KV_STR(u"{0}"), arguments.Get());
}

void LogChannel::LogFormat(LogType type, KolviEngine::Object* context, sr::String* format, ArgumentArray* arguments)
{
    if (IsLogTypeAllowed(type))
        m_LogHandler->LogFormat(type, context, format, arguments);
}

void LogChannel::LogException(sr::Exception* exception, KolviEngine::Object* context)
{
    // Asks only for the switch, which agrees with IsLogTypeAllowed, where an exception passes any
    // filter.
    if (m_LogEnabled)
        m_LogHandler->LogException(exception, context);
}

const sr::Ref<LogChannel>& Debug::get_logger()
{
    // Built on the first call and shared from then on, so a change to its switch, filter or
    // handler affects every Debug call.
    static sr::StaticRef<LogChannel> logger(sr::New<LogChannel>(sr::New<DebugLogHandler>()).Get());
    return logger;
}

void Debug::Log(sr::Object* message)
{
    get_logger()->Log(LogType::Log, message);
}

void Debug::LogError(sr::Object* message)
{
    get_logger()->Log(LogType::Error, message);
}

void Debug::LogError(sr::Object* message, KolviEngine::Object* context)
{
    get_logger()->Log(LogType::Error, message, context);
}

void Debug::LogWarning(sr::Object* message)
{
    get_logger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(sr::Object* message, KolviEngine::Object* context)
{
    get_logger()->Log(LogType::Warning, message, context);
}

void Debug::LogException(sr::Exception* exception)
{
    get_logger()->LogException(exception, nullptr);
}

void Debug::LogException(sr::Exception* exception, KolviEngine::Object* context)
{
    get_logger()->LogException(exception, context);
}

namespace {

// Shared by SetProjectFolder and PostprocessStacktrace. It never holds null, so readers use it
// without a check.
sr::StaticRef<sr::String>& ProjectFolder()
{
    static sr::StaticRef<sr::String> folder(sr::String::Empty().Get());
    return folder;
}

// The result is a view into the argument and is valid only while that text lives. For "  a b " the
// first kept index is 2 and the last is 4, so the length is 4 - 2 + 1 = 3 and "a b" remains. Text
// of spaces alone gives an empty view.
std::string_view TrimmedText(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool IsSystemFrameText(std::string_view line)
{
    return std::any_of(StackTraceTexts::kSystemFramePrefixes.begin(), StackTraceTexts::kSystemFramePrefixes.end(),
                       [&](std::string_view prefix) { return line.starts_with(prefix); });
}

void RemoveAll(std::string& text, std::string_view part)
{
    // An empty part would be found at every position and erase nothing, so the loop would never
    // end. This matters when no project folder is set.
    if (part.empty())
        return;
    // The search goes on from the cut and does not step back, so a match formed across the cut
    // stays: removing "ab" from "aabb" leaves "ab".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

// The calling thread's frames without the innermost ones of StackTraceUtility itself.
std::span<const sr::Frame> CallerFrames()
{
    std::span<const sr::Frame> frames = sr::CurrentFrames();
    // The innermost frame is the last one, so the utility's own frames are taken off the end. The
    // loop stops at the first frame of another class, and frames of the utility further out are
    // kept.
    while (!frames.empty() && frames.back().method && frames.back().method->owner == &StackTraceUtility::Class())
        frames = frames.first(frames.size() - 1);
    return frames;
}

// Writes one line per frame, innermost first, by walking the span backwards. Method Open without
// parameters on class Door in namespace Game becomes "Game.Door:Open ()" and a line end.
std::string FormatFrames(std::span<const sr::Frame> frames)
{
    using namespace StackTraceTexts;
    std::string text;
    text.reserve(255);
    for (size_t i = frames.size(); i-- > 0;)
    {
        const sr::MethodInfo* method = frames[i].method;
        // A frame without a method or an owning class has no name to print and is left out.
        if (!method || !method->owner)
            continue;
        const sr::ClassInfo& type = *method->owner;
        // A class outside any namespace is written without the leading dot.
        if (type.ns && *type.ns)
            text.append(type.ns).append(kNameSeparator);
        text.append(type.name).append(kMemberSeparator).append(method->name).append(kOpening);
        for (size_t p = 0; p < method->params.size(); ++p)
        {
            if (p)
                text.append(kListSeparator);
            const sr::ClassInfo* parameterType = method->params[p].cls;
            text.append(parameterType ? parameterType->name : "?");
        }
        text.append(kClosing).append(kLineEnd);
    }
    return text;
}

// Uses the class name without its namespace, and adds the message only if it holds more than white
// space, so the text never ends in a bare ": ".
std::string DescribeException(const sr::Exception& exception)
{
    std::string description = exception.GetClass()->name;
    const std::string message = exception.MessageUtf8();
    if (!TrimmedText(message).empty())
        description.append(StackTraceTexts::kDescriptionSeparator).append(message);
    return description;
}

// The exception's class, message and trace, as the class library's text form of an exception.
void LogUnhandled(std::string_view title, const sr::Exception& exception)
{
    std::string text(title);
    text.append(sr::GetFullName(*exception.GetClass())).append(StackTraceTexts::kDescriptionSeparator);
    text.append(exception.MessageUtf8());
    if (const std::string trace = exception.StackTrace(); !trace.empty())
        text.append(StackTraceTexts::kLineEnd).append(trace);
    Debug::LogError(sr::Autorelease(sr::String::FromUtf8(text)));
}

} // namespace

void StackTraceUtility::SetProjectFolder(sr::String* folder)
{
    // Null is stored as the empty string, which keeps the folder safe to read and makes the
    // removal step do nothing.
    ProjectFolder() = sr::Ref<sr::String>(folder ? folder : sr::String::Empty().Get());
}

sr::Ref<sr::String> StackTraceUtility::ExtractStackTrace()
{
    return FormatCurrentStackTrace(CallerFrames());
}

sr::Ref<sr::String> StackTraceUtility::FormatCurrentStackTrace(std::span<const sr::Frame> frames)
{
    return sr::String::FromUtf8(FormatFrames(frames));
}

// Walks from the outer exception to the innermost and puts each trace in front of those before it.
// For A wrapping B the result is B's trace, "Rethrown as A: ..." and then A's trace. The message
// is overwritten on each pass, so it ends up describing B.
sr::Ref<sr::String> StackTraceUtility::ExtractStringFromExceptionInternal(sr::Object* exception,
                                                                          sr::Ref<sr::String>& message,
                                                                          sr::Ref<sr::String>& stackTrace)
{
    using namespace StackTraceTexts;
    // Both checks must come before the static_cast, since the caller may pass any script object.
    if (!exception)
        sr::Throw<sr::ArgumentException>(kNullExceptionMessage);
    if (!sr::IsSubclassOf(exception->GetClass(), &sr::Exception::Class()))
        sr::Throw<sr::ArgumentException>(kNotAnExceptionMessage);
    const auto* current = static_cast<const sr::Exception*>(exception);
    const std::string outerTrace = current->StackTrace();
    std::string builder;
    builder.reserve(outerTrace.empty() ? 512 : 2 * outerTrace.size());
    std::string description;
    std::string trace;
    for (; current; current = current->m_InnerException.Get())
    {
        const std::string own = current->StackTrace();
        trace = trace.empty() ? own : own + std::string(kLineEnd) + trace;
        description = DescribeException(*current);
        // Added only while a deeper exception follows, so the line separates the inner trace above
        // it from the trace of the exception that wrapped it.
        if (current->m_InnerException)
            trace = std::string(kRethrowPrefix) + description + std::string(kLineEnd) + trace;
    }
    // An exception's own trace may not reach the place that reports it, so the frames of the
    // current caller follow it.
    builder.append(trace).append(kLineEnd).append(FormatFrames(CallerFrames()));
    message = sr::String::FromUtf8(description);
    stackTrace = sr::String::FromUtf8(builder);
    return stackTrace;
}

// Goes line by line: drops markers and internal frames, then cleans up what is left. Stripped, the
// lines "KolviEngine.LogChannel:Log (A)", "KolviEngine.Debug:LogError (B)" and "Game.Door:Open ()"
// become "KolviEngine.Debug:LogError" and "Game.Door:Open ()".
sr::Ref<sr::String> StackTraceUtility::PostprocessStacktrace(sr::String* text, bool stripEngineInternals)
{
    using namespace StackTraceTexts;
    if (!text)
        return sr::String::Empty();
    const std::string source = text->ToUtf8();
    std::vector<std::string> lines;
    for (size_t start = 0;;)
    {
        // On the last line end is npos, and substr limits the huge length to what is left. Text
        // that ends in a newline gives one more empty line; it is not written, but it does count
        // as the line after the last frame.
        const size_t end = source.find('\n', start);
        lines.emplace_back(TrimmedText(std::string_view(source).substr(start, end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string folder = ProjectFolder()->ToUtf8();
    std::string output;
    output.reserve(source.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        if (line.empty() || line.starts_with(kIgnoreMarker))
            continue;
        if (stripEngineInternals)
        {
            if (line.starts_with(kStopMarker))
                break;
            // Of a run of system frames only the last is kept, cut before its parameter list, to
            // show which call left the script code. The last line of the text has no successor and
            // is left uncut.
            if (i + 1 < lines.size() && IsSystemFrameText(line))
            {
                if (IsSystemFrameText(lines[i + 1]))
                    continue;
                if (const size_t cut = line.find(kCutMarker); cut != std::string::npos)
                    line.erase(cut);
            }
        }
        if (std::any_of(kDropMarkers.begin(), kDropMarkers.end(),
                        [&](std::string_view marker) { return line.find(marker) != std::string::npos; }))
            continue;
        if (stripEngineInternals && line.starts_with(kInternalFrameMarker) && line.ends_with(kClosingBracket))
            continue;
        // With the folder "C:\proj\", the line "at Game.Door.Open () [0x1a] @at
        // C:\proj\Door.cs:12" loses its prefix, its address and the folder, and ends as
        // "Game.Door.Open () (at Door.cs:12)".
        if (line.starts_with(kPrefixMarker))
            line.erase(0, kPrefixMarker.size());
        // The address goes only if a closing bracket follows it; otherwise the line keeps its
        // text.
        if (const size_t address = line.find(kAddressMarker); address != std::string::npos)
            if (const size_t bracket = line.find(kClosingBracket, address); bracket != std::string::npos)
                line.erase(address, bracket - address + kClosingBracket.size());
        RemoveAll(line, kMissingFileMarker);
        RemoveAll(line, folder);
        std::replace(line.begin(), line.end(), '\\', '/');
        // Looks for the last marker, so an earlier " @at " in the line does not take the place of
        // the position at its end.
        if (const size_t position = line.rfind(kPositionMarker); position != std::string::npos)
            line.replace(position, kPositionMarker.size(), kPositionPrefix).append(kClosing);
        output.append(line).append(kLineEnd);
    }
    return sr::String::FromUtf8(output);
}

// Null answers false, while an object that is not a string raises an invalid cast.
bool StackTraceUtility::IsSystemFrame(sr::Object* line)
{
    if (line && !sr::IsSubclassOf(line->GetClass(), &sr::String::Class()))
        sr::Throw<sr::InvalidCastException>();
    return line && IsSystemFrameText(static_cast<sr::String*>(line)->ToUtf8());
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    // The hook is optional and runs before the handler is added.
    if (registrationProbe)
        registrationProbe();
    sr::AddUnhandledExceptionHandler(&HandleUnhandledException);
}

void UnhandledExceptionHandler::HandleUnhandledException(sr::Object*, sr::Object* exceptionObject)
{
    // An object that is not an exception has no message or trace to log, so only the engine call
    // below is made for it.
    if (exceptionObject && sr::IsSubclassOf(exceptionObject->GetClass(), &sr::Exception::Class()))
    {
        const auto* exception = static_cast<const sr::Exception*>(exceptionObject);
        LogUnhandled(StackTraceTexts::kUnhandledTitle, *exception);
        // Moves to the inner exception before logging, so the outer one is not reported twice.
        // Each level gets its own error entry, from the outside in.
        while ((exception = exception->m_InnerException.Get()))
            LogUnhandled(StackTraceTexts::kInnerTitle, *exception);
    }
    InternalCalls::UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
}

// Registered as "ILogSink", so a lookup by name has to use that and not the C++ name.
KV_REFLECT(LogSink, "KolviEngine", "ILogSink", kEngineAssembly) {}
KV_REFLECT(DebugLogHandler, "KolviEngine", "DebugLogHandler", kEngineAssembly) {}
KV_REFLECT(LogChannel, "KolviEngine", "LogChannel", kEngineAssembly)
{
    KV_F(m_LogHandler).Private();
    KV_F(m_LogEnabled).Private();
}
KV_REFLECT(StackTraceUtility, "KolviEngine", "StackTraceUtility", kEngineAssembly)
{
    KV_M(SetProjectFolder);
    KV_M(ExtractStackTrace);
    KV_M(ExtractStringFromExceptionInternal);
    KV_M(PostprocessStacktrace);
}
// HandleUnhandledException is not listed because it is registered by its address, not looked up by
// name.
KV_REFLECT(UnhandledExceptionHandler, "KolviEngine", "UnhandledExceptionHandler", kEngineAssembly)
{
    KV_M(RegisterUECatcher);
}

} // namespace KolviEngine

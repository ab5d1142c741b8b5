/*
 * Answers the class and calendar lookups from one locked state shared by the whole process, so a
 * value set by one test stays for the next until it is set back.
 */
#include "Host/Services/LocalNotification.h"

#include <mutex>
#include <set>

namespace services
{
namespace
{
struct PlatformClassState
{
    std::mutex mutex;
    std::set<std::string> absent;
    std::string calendar = "NSGregorianCalendar";
};

// Built on first use, so it is ready even for callers that run during static initialisation.
PlatformClassState& ClassState()
{
    static PlatformClassState state;
    return state;
}
} // namespace

bool PlatformClassExists(const std::string& name)
{
    PlatformClassState& state = ClassState();
    std::lock_guard lock(state.mutex);
    // The set holds the exceptions, so a name nobody has mentioned counts as present.
    return !state.absent.contains(name);
}

void SetPlatformClassAbsent(const std::string& name, bool absent)
{
    PlatformClassState& state = ClassState();
    std::lock_guard lock(state.mutex);
    if (absent)
        state.absent.insert(name);
    else
        state.absent.erase(name);
}

std::string CurrentCalendarIdentifier()
{
    PlatformClassState& state = ClassState();
    std::lock_guard lock(state.mutex);
    return state.calendar;
}

void SetCurrentCalendarIdentifier(std::string identifier)
{
    PlatformClassState& state = ClassState();
    std::lock_guard lock(state.mutex);
    state.calendar = std::move(identifier);
}

} // namespace services

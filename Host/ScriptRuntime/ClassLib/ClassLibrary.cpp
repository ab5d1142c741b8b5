// The classes of the core image that engine code only finds by name. Naming each here keeps its
// object file (and with it its registration) in every program that links the runtime, so that
// the start-up builds the whole core image.
#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/ClassLib/Math.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/Monitor.h"

namespace sr::detail {

void BuildClassLibrary()
{
    const ClassInfo& (*const classes[])() = {
        &IEnumerator::Class, &IDisposable::Class,  &MulticastDelegate::Class, &ICollection::Class,
        &IList::Class,       &IDictionary::Class,  &ArrayList::Class,         &Hashtable::Class,
        &Math::Class,        &DateTime::Class,     &TimeSpan::Class,          &RuntimeType::Class,
        &Monitor::Class,     &SynchronizationLockException::Class, &GetListDefinitionClass,
    };
    for (auto build : classes)
        build();
    ClassOf<DateTimeKind>();
    ClassOf<DayOfWeek>();
}

} // namespace sr::detail

#pragma once
// The internal-call table: engine functions registered by name ("KolviEngine.Transform::
// INTERNAL_get_position") and resolved by script-side slots on first use, with the full name the
// script side asks for (parameter list included) or, failing that, the name cut at its first "(".
// A typed registration records a signature fingerprint that resolution compares with the slot's.
// Every registration moves the table's generation on, and a slot resolved under an older one
// resolves again, so a replaced function is never called through a slot that saw the old one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <tuple>
#include <type_traits>
#include <typeinfo>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace sr {

using ICallFingerprint = size_t;

template <class F>
ICallFingerprint SignatureOf()
{
    return typeid(F).hash_code();
}

// Adds the name or replaces its function. A registration without a name or without a function
// adds nothing and is kept as a fault (see TakeInternalCallRegistrationFaults).
void RegisterInternalCall(const char* name, void* function, ICallFingerprint fingerprint = 0);
template <class R, class... A>
void RegisterInternalCall(const char* name, R (*function)(A...))
{
    RegisterInternalCall(name, reinterpret_cast<void*>(function), SignatureOf<R(A...)>());
}
// The function for the full name or its cut form; null when neither is registered, or when the
// registered function's signature differs from `expected` (reported as a check failure).
void* ResolveInternalCall(std::string_view fullName, ICallFingerprint expected = 0);
size_t InternalCallCount();
// Moves on with every registration; slots compare it with the one they resolved under.
inline std::atomic<uint32_t> g_InternalCallGeneration{0};
// One line per faulty registration since the last call (the name, or "(no name)"), then forgets them.
std::vector<std::string> TakeInternalCallRegistrationFaults();

// Keeps the table as it stands when made and puts it back when it goes, so a stand-in registered
// meanwhile (a test's) does not outlive it.
class InternalCallTableScope
{
public:
    InternalCallTableScope();
    ~InternalCallTableScope();
    InternalCallTableScope(const InternalCallTableScope&) = delete;
    InternalCallTableScope& operator=(const InternalCallTableScope&) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> m_Kept;
};

// Raised by the generated defaults of calls whose module is not there yet.
[[noreturn]] void ThrowNotImplemented();

template <class T>
concept ManagedPointer = std::is_pointer_v<T> && std::derived_from<std::remove_pointer_t<T>, Object>;

// A managed T* result comes back as Ref<T> (it holds its reference before the call's pool
// scope closes); every other result as it is.
template <class R>
using ScriptResult = std::conditional_t<ManagedPointer<R>, Ref<std::remove_pointer_t<R>>, R>;

template <class F>
class ICallSlot;

template <class R, class... A>
class ICallSlot<R(A...)>
{
public:
    using Function = R (*)(A...);

    constexpr explicit ICallSlot(const char* fullName) : m_Name(fullName) {}

    // Inlined into the caller, so that a resolved call costs about what a call through a plain
    // function pointer costs.
    [[gnu::always_inline]] ScriptResult<R> operator()(A... args)
    {
        Function function = m_Function.load(std::memory_order_relaxed);
        if (!function || m_Generation.load(std::memory_order_relaxed) !=
                             g_InternalCallGeneration.load(std::memory_order_relaxed)) [[unlikely]]
            function = Resolve();
        PoolScope pool; // objects pooled during the call are released when it closes...
        try
        {
            if constexpr (ManagedPointer<R>)
                return Ref<std::remove_pointer_t<R>>(function(args...)); // ...after the result holds its own
            else
                return function(args...);
        }
        catch (const ManagedException& e)
        {
            // No frame is pushed on the way in; an exception raised inside gets the call's frame
            // on the way out, at the depth the call was made from (the frames pushed inside have
            // been popped by now).
            e.Object()->AddInternalCallFrame(m_Name, detail::tl_Frames.depth);
            throw;
        }
    }

    const char* Name() const { return m_Name; }

private:
    [[gnu::noinline]] Function Resolve()
    {
        // Read first: a registration made during the lookup leaves the slot stale, not wrong.
        const uint32_t generation = g_InternalCallGeneration.load(std::memory_order_relaxed);
        auto function = reinterpret_cast<Function>(ResolveInternalCall(m_Name, SignatureOf<R(A...)>()));
        if (!function)
            ThrowWithMessage(MissingMethodException::Class(), m_Name); // the slot stays empty: retried next call
        m_Function.store(function, std::memory_order_relaxed);
        m_Generation.store(generation, std::memory_order_relaxed);
        return function;
    }

    const char* const m_Name;
    std::atomic<Function> m_Function{nullptr}; // relaxed loads and stores: a plain slot, race-free
    std::atomic<uint32_t> m_Generation{0};
};

template <class F>
struct LastParameter;
template <class R, class... A>
struct LastParameter<R (*)(A...)>
{
    using type = std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>;
};

// Calls an INTERNAL_CALL_ form whose last parameter receives the value result, zero-filled first.
template <auto& Slot, class... A>
auto CallWithResult(A... args)
{
    using SlotType = std::remove_cvref_t<decltype(Slot)>;
    using Last = typename LastParameter<typename SlotType::Function>::type;
    std::remove_pointer_t<Last> result{};
    Slot(args..., &result);
    return result;
}

} // namespace sr

#pragma once
// Which handler receives a message: a handler of its whole MainId wins over the handler of its
// exact MainId and SubId. A key keeps the handler registered first. Registration (main thread)
// may meet a dispatch; both tables sit behind one lock, and handlers run outside it, so a
// handler may register and unregister. Every change of the tables counts up a version, so a run
// of dispatches can reuse the handler it found last without the lock while nothing changed.
#include "Game/Platform/Network/NetMessage.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace GamePlatform
{
// A message's handler. Dispatch calls a fresh copy of it each time, so a callable that is
// trivially copyable and fits kInlineBytes (a lambda of a few pointers, a plain function) is
// kept inside, where that copy is a copy of bytes; any other callable is kept in a
// std::function. Empty when made from nothing, nullptr, a null function pointer or an empty
// std::function.
class MessageHandler
{
public:
    static constexpr size_t kInlineBytes = 32;

    MessageHandler() = default;
    MessageHandler(std::nullptr_t) {}
    template<class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, MessageHandler> && std::is_invocable_v<std::decay_t<F>&, const NetMessage&>)
    MessageHandler(F&& callable)
    {
        using Callable = std::decay_t<F>;
        if constexpr (std::is_trivially_copyable_v<Callable> && sizeof(Callable) <= kInlineBytes &&
                      alignof(Callable) <= alignof(std::max_align_t))
        {
            if constexpr (std::is_pointer_v<Callable>)
                if (callable == nullptr)
                    return;
            ::new (static_cast<void*>(m_Inline)) Callable(std::forward<F>(callable));
            m_CallInline = [](std::byte* copy, const NetMessage& message) {
                (*std::launder(reinterpret_cast<Callable*>(copy)))(message);
            };
        }
        else
            m_Other = std::forward<F>(callable);
    }

    explicit operator bool() const { return m_CallInline != nullptr || static_cast<bool>(m_Other); }
    // Calls a copy made for this call alone, so state a call leaves in the captures never
    // reaches the next call, and the handler may be replaced or dropped while the call runs.
    void CallCopy(const NetMessage& message) const
    {
        if (m_CallInline)
        {
            alignas(std::max_align_t) std::byte copy[kInlineBytes];
            std::memcpy(copy, m_Inline, kInlineBytes);
            m_CallInline(copy, message);
        }
        else
            std::function<void(const NetMessage&)>{m_Other}(message);
    }

private:
    alignas(std::max_align_t) std::byte m_Inline[kInlineBytes]{};
    void (*m_CallInline)(std::byte* copy, const NetMessage& message) = nullptr;
    std::function<void(const NetMessage&)> m_Other;
};

struct MessageKey
{
    int32_t MainId = 0;
    int32_t SubId = 0;

    bool operator==(const MessageKey&) const = default;
    std::string ToString() const;
};

struct MessageKeyHash
{
    size_t operator()(const MessageKey& key) const
    {
        return static_cast<size_t>(static_cast<uint32_t>(key.SubId) + static_cast<uint32_t>(key.MainId) * 100u);
    }
};

class HandlerRegistry
{
public:
    // The handler one run of dispatches found last, reused for the next message it answers for
    // (the same MainId when it is a whole-MainId handler, else the same key) while the tables
    // are at the same version. One thread keeps it, for one run.
    struct LastFound
    {
        MessageKey key;
        uint64_t version = 0; // never a table version, so a fresh one answers nothing
        bool wholeMainId = false;
        MessageHandler handler;

        bool Answers(const MessageKey& other, uint64_t current) const
        {
            return version == current && key.MainId == other.MainId && (wholeMainId || key.SubId == other.SubId);
        }
    };

    void Register(int32_t mainId, int32_t subId, MessageHandler handler);
    void Unregister(int32_t mainId, int32_t subId);
    void RegisterMain(int32_t mainId, MessageHandler handler);
    void UnregisterMain(int32_t mainId);
    bool HasMainHandler(int32_t mainId) const;
    bool HasPairHandlerForMain(int32_t mainId) const;
    // Calls the message's handler; a message without one logs two lines and is dropped, and a
    // failing handler is logged. Nothing leaves this call.
    void Dispatch(const NetMessage& message) const;
    // The same, taking the handler from `last` when it still answers for the message's key.
    void Dispatch(const NetMessage& message, LastFound& last) const;
    void Clear();

private:
    // Fills `last` for the key under the lock.
    void FindHandler(const MessageKey& key, LastFound& last) const;

    mutable std::mutex m_Mutex;
    std::atomic<uint64_t> m_Version{1}; // changed under the lock
    std::unordered_map<MessageKey, MessageHandler, MessageKeyHash> m_PairHandlers;
    std::unordered_map<int32_t, MessageHandler> m_MainHandlers;
};
} // namespace GamePlatform

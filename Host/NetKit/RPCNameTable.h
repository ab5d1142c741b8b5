#pragma once
// The registered remote procedure call names of a peer, each with a small number (dense from 0 in
// the order the names were first registered) and its function. The table owns every name and
// function; its lock is taken only to register. A look-up takes no lock: the slots are published
// with release stores, and a grown slot array or a replaced function is kept until the table goes,
// so a look-up or call that began before a registration still finishes on what it found.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace NetKit {

struct RPCParameters;
using RPCFunction = std::function<void(const RPCParameters&)>;
using RPCID = uint32_t;

class RPCNameTable
{
public:
    struct Entry
    {
        std::string name;
        uint64_t hash = 0;
        RPCID id = 0;
        std::atomic<const RPCFunction*> function{nullptr};
    };

    RPCNameTable();
    ~RPCNameTable();
    RPCNameTable(const RPCNameTable&) = delete;
    RPCNameTable& operator=(const RPCNameTable&) = delete;

    // A name registered again keeps its number and takes the new function.
    RPCID Register(const std::string& name, RPCFunction function);
    // Null for a name never registered. Any thread, without a lock.
    const Entry* Find(std::string_view name) const;
    size_t GetCount() const;

private:
    struct Slots
    {
        explicit Slots(size_t capacity);
        size_t mask = 0;
        std::unique_ptr<std::atomic<const Entry*>[]> slots;
    };

    static uint64_t Hash(std::string_view name);
    // Under m_Mutex: places the entry in the first free slot of its probe sequence.
    static void Place(Slots& slots, const Entry& entry);

    mutable std::mutex m_Mutex;
    // Guarded by m_Mutex; a deque, so that entries never move.
    std::deque<Entry> m_Entries;
    std::vector<std::unique_ptr<const RPCFunction>> m_Functions;
    std::vector<std::unique_ptr<Slots>> m_SlotArrays;
    std::atomic<const Slots*> m_Current{nullptr};
};

} // namespace NetKit

#pragma once
// The lobby's notices: a component on the lobby that holds one record per notice id, kept in id
// order. The web reply that fills it is parsed on its request's thread while the lobby's panels
// read it on the main thread, so every read and change goes through one lock and readers get
// copies.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ScriptAPI/ScriptTypes.h"

namespace GameHall
{
struct NoticeEntry
{
    int64_t id = 0;
    std::u16string title;
    std::u16string content;
    std::u16string subtitle;
};

class NoticeStore final : public KolviEngine::UserBehaviour
{
    KV_CLASS(NoticeStore, KolviEngine::UserBehaviour)
public:
    // Any thread. A notice whose id is held already replaces the held one.
    void Put(NoticeEntry entry);
    void Clear();
    // Copies, in id order.
    std::vector<NoticeEntry> Entries() const;
    std::optional<NoticeEntry> Find(int64_t id) const;
    int32_t Count() const;

private:
    mutable std::mutex m_Lock;
    std::vector<NoticeEntry> m_Entries;
};
} // namespace GameHall

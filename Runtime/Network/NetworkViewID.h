#pragma once
// The identifier of a network view: a scene identifier (kind 1, with the level prefix of the
// scene) or one allocated at run time (kind 0). All zero is the unassigned identifier.
#include <cstdint>
#include <string>

namespace NetKit {
class BitStream;
}

struct NetworkViewID
{
    static constexpr uint32_t kSceneKind = 1;

    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = 0;

    bool IsScene() const { return type == kSceneKind; }

    // Stored: the identifier and the kind; the level prefix is the loading scene's.
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
    friend bool operator==(const NetworkViewID&, const NetworkViewID&) = default;

    // "SceneID: %u Level Prefix: %u" (identifier, then prefix) or "AllocatedID: %u".
    std::string ToString() const;
    // The compact encoding: 16 bits for scene identifiers below 1024 with prefixes below 16 and for
    // allocated ones below 16384, else 32 bits. Identifiers that no form holds (scene identifiers
    // from 16384, prefixes from 32768, allocated ones from 536870912, other kinds) are written as
    // the unassigned identifier and answer false, so a reader stays in step with the stream.
    bool Write(NetKit::BitStream& stream) const;
    // False (and the unassigned identifier) when the stream holds too few bits.
    bool Read(NetKit::BitStream& stream);
};

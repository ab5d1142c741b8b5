/*
 * Binary search finds the key's slot; a key already there stays, a new one shifts later keys up.
 */
#include "Runtime/GI/Realtime/Hash128Set.h"

std::pair<size_t, bool> SortedHash128Vector::Insert(const Hash128& key)
{
    auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key, Hash128Less);
    size_t position = size_t(at - m_Keys.begin());
    if (at != m_Keys.end() && *at == key)
        return {position, false};
    m_Keys.insert(at, key);
    return {position, true};
}


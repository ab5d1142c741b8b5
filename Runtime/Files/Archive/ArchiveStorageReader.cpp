/*
 * Opens an archive of the current, version 5 or legacy layout and serves reads by position in its
 * decoded data, whatever blocks that data is split into. Opening parses the header, block list
 * and, where possible, the node directory, then builds running block offsets that each read uses
 * to find its first block. Uncompressed blocks are read straight from the file, whole compressed
 * blocks are decoded once and shared, and streamed blocks are decoded window by window by one
 * reader at a time. Decoded data sits in a cache of entries guarded by m_CacheLock and per-entry
 * users and busy counters, while m_FileLock guards the file. A file still being downloaded is
 * expected, so missing bytes are mostly reported apart from damage and can be asked for again
 * later.
 */
#include "Runtime/Files/Archive/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/MemoryFile.h"

namespace
{
// A legacy web block keeps the 8 size bytes of the LZMA file layout after its 5 properties.
constexpr uint64_t kLzmaSizeFieldPosition = 5;
constexpr uint64_t kLzmaSizeFieldLength = 8;
// Pause between polls while another thread finishes decoding a block that this one wants to share.
constexpr double kBusyWaitSeconds = 0.01;
// Sizes come from the file itself, so a decoded size is held against the most that the stored
// bytes could expand to before memory is reserved for it.
bool IsPlausibleDecodedSize(uint32_t compression, uint64_t storedSize, uint64_t decodedSize)
{
    return decodedSize <= GetMaxDecodedSize(compression, storedSize);
}

// Runs a parser over bytes in memory through a read-only memory file.
template <class Parse>
bool ParseFromMemory(const void* bytes, uint64_t size, Parse parse)
{
    // The memory file's entry takes a non-const pointer, hence the cast; the file is opened for
    // reading only. The bytes must outlive this call, and parse must not keep the reader, which
    // works on a local file closed before returning.
    FileEntry entry = MakeMemoryFileEntry(kMemTempAlloc, kFileReadMode, const_cast<void*>(bytes), size, false);
    FileAccessor file;
    file.OpenEntry(entry, kFileReadMode);
    ArchiveStreamReader reader(file, 0);
    const bool parsed = parse(reader);
    file.Close();
    return parsed;
}
} // namespace

ArchiveStorageReader::ArchiveStorageReader()
{
    // The table is indexed by the compression number found in block flags. Code that uses a number
    // from the file checks it against kCompressionTypeCount and checks the slot for null first.
    for (uint32_t type = 0; type < kCompressionTypeCount; ++type)
        m_Decompressors[type] = CreateDecompressor(type, kMemFile);
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    // Cached entries may hold open decoder streams that are ended through m_Decompressors, so the
    // cache has to go before the decompressors do.
    FreeCache();
    for (IDecompressor* decompressor : m_Decompressors)
        DestroyDecompressor(decompressor, kMemFile);
    if (m_Entry.GetOwner())
        m_Entry.GetOwner()->Lock(m_Entry, kFileUnlock);
    m_File.Close();
}

int ArchiveStorageReader::Open(const char* path, uint64_t offset)
{
    FileEntry entry(path);
    return OpenEntry(entry, offset);
}

// On success the file stays open with one count held, which the caller gives back through
// ReleaseFile. On failure the count is given back here, so the caller has nothing to release.
int ArchiveStorageReader::OpenEntry(const FileEntry& entry, uint64_t offset)
{
    m_Entry.CopyFrom(entry);
    if (!AcquireFile())
        return kArchiveResultFailed;
    const int result = OpenArchive(offset);
    if (result != kArchiveResultOk)
    {
        // Only a real failure is logged; a header that is not all there yet is an ordinary state
        // for a growing file.
        if (result == kArchiveResultFailed)
            KV_LOG_ERROR(FormatString("Unable to read header from archive file: %s", m_Entry.GetPath()));
        ReleaseFile();
        return result;
    }
    // Has to follow OpenArchive, which may still shorten the first block's stored size for a
    // legacy web archive.
    BuildBlockStarts();
    return kArchiveResultOk;
}

int ArchiveStorageReader::OpenArchive(uint64_t offset)
{
    ArchiveStreamReader reader(m_File, offset);
    std::string signature;
    const ArchiveKind kind = ReadArchiveSignature(reader, signature);
    // A file that ends inside the signature may still become an archive, so it asks for more data
    // as long as the bytes read so far begin a known signature. Anything else is refused for good.
    if (kind == kArchiveKindUnknown)
        return reader.Failed() && IsArchiveSignaturePrefix(signature) ? kArchiveResultNeedMoreData : kArchiveResultFailed;
    m_Header.signature = signature;
    uint64_t dataOffset = 0;
    int result;
    switch (kind)
    {
    case kArchiveKindCurrent:
        result = ReadCurrentFormat(reader, offset);
        dataOffset = m_Header.GetDataOffset();
        break;
    case kArchiveKind5:
        result = ReadArchive5Header(reader, offset, m_Header, m_BlockInfo, m_Nodes);
        // For this format and the legacy ones, compressedBlockInfoSize serves as the distance from
        // the archive's start to its data.
        dataOffset = m_Header.compressedBlockInfoSize;
        m_DirectoryKnown = result == kArchiveResultOk;
        break;
    default:
        result = ReadLegacyHeader(reader, kind, m_Header, m_BlockInfo);
        dataOffset = m_Header.compressedBlockInfoSize;
        // A raw legacy archive has its directory uncompressed at the start of the data, so it can
        // be read now. If that does not succeed the open still goes on, and DiscoverDirectory
        // tries again from the bytes of later reads. A web archive has it inside the compressed
        // data and relies on those reads from the start.
        if (result == kArchiveResultOk && kind == kArchiveKindLegacyRaw)
        {
            reader.Seek(offset + dataOffset);
            m_DirectoryKnown = ReadLegacyDirectory(reader, m_Nodes);
        }
        break;
    }
    if (result != kArchiveResultOk)
        return result;
    // Stored block positions are relative to this point, which includes the archive's own offset
    // within the file.
    m_DataStart = offset + dataOffset;
    if (!reader.Seek(m_DataStart))
        return kArchiveResultNeedMoreData;
    // The size field is hidden from the decoder: ReadRaw jumps over it and the block counts 8
    // bytes fewer. A stored size of 100 becomes 92, of which the first 5 are the properties and
    // the other 87 come from file bytes 13 to 99 of the data.
    if (kind == kArchiveKindLegacyWeb && !m_BlockInfo.blocks.empty() &&
        m_BlockInfo.blocks[0].compressedSize > kLzmaSizeFieldLength)
    {
        m_SkipLzmaSize = true;
        m_BlockInfo.blocks[0].compressedSize -= uint32_t(kLzmaSizeFieldLength);
    }
    return kArchiveResultOk;
}

int ArchiveStorageReader::ReadCurrentFormat(ArchiveStreamReader& reader, uint64_t offset)
{
    const int headerResult = ReadCurrentHeaderFields(reader, m_Header);
    if (headerResult != kArchiveResultOk)
        return headerResult;
    const bool atEnd = (m_Header.flags & kArchiveBlockInfoAtEnd) != 0;
    // Block info at the end of a file whose size is not known yet (or smaller than the info)
    // cannot be found.
    if (atEnd && m_Header.fileSize < m_Header.compressedBlockInfoSize)
        return kArchiveResultNeedMoreData;
    if (!reader.Seek(offset + m_Header.GetBlockInfoPosition()))
        return kArchiveResultNeedMoreData;
    // The flag tells ReadBlockInfo whether node entries follow the block list in the same bytes.
    const bool withDirectory = (m_Header.flags & kArchiveBlockInfoHasDirectory) != 0;
    const uint32_t compression = m_Header.GetBlockInfoCompression();
    bool parsed;
    if (compression != kCompressionNone)
    {
        IDecompressor* decompressor = compression < kCompressionTypeCount ? m_Decompressors[compression] : nullptr;
        if (!decompressor)
            return kArchiveResultFailed;
        // Room is made only for stored bytes the file holds and a size they can decode to.
        if (!FileHolds(reader.GetPosition() + m_Header.compressedBlockInfoSize))
            return kArchiveResultNeedMoreData;
        if (!IsPlausibleDecodedSize(compression, m_Header.compressedBlockInfoSize, m_Header.uncompressedBlockInfoSize))
            return kArchiveResultNeedMoreData;
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        dynamic_array<uint8_t> decoded(kMemTempAlloc);
        if (!stored.resize_uninitialized(m_Header.compressedBlockInfoSize) ||
            !decoded.resize_uninitialized(m_Header.uncompressedBlockInfoSize))
            return kArchiveResultFailed;
        if (!reader.ReadBytes(stored.data(), stored.size()))
            return kArchiveResultNeedMoreData;
        uint64_t storedSize = stored.size();
        // Goes in as the room available and comes back as the bytes written. Anything but an exact
        // match with the header's size is rejected, so the parser does not see bytes that were
        // never filled.
        uint64_t decodedSize = decoded.size();
        if (!decompressor->Decompress(stored.data(), &storedSize, decoded.data(), &decodedSize) ||
            decodedSize != decoded.size())
            return kArchiveResultNeedMoreData;
        parsed = ParseFromMemory(decoded.data(), decoded.size(), [&](ArchiveStreamReader& memory) {
            return ReadBlockInfo(memory, withDirectory, m_BlockInfo, m_Nodes);
        });
    }
    else
        parsed = ReadBlockInfo(reader, withDirectory, m_BlockInfo, m_Nodes);
    if (!parsed)
        return kArchiveResultNeedMoreData;
    m_DirectoryKnown = true;
    return kArchiveResultOk;
}

// Running sums with one extra element at the end, which is the total. Decoded sizes 100 and 50
// give 0, 100, 150, so block i covers m_BlockStarts[i] up to but not including m_BlockStarts[i +
// 1]. m_StoredStarts does the same for positions in the stored data.
void ArchiveStorageReader::BuildBlockStarts()
{
    const size_t count = m_BlockInfo.blocks.size();
    m_BlockStarts.resize(count + 1);
    m_StoredStarts.resize(count + 1);
    m_BlockStarts[0] = 0;
    m_StoredStarts[0] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_BlockStarts[i + 1] = m_BlockStarts[i] + m_BlockInfo.blocks[i].uncompressedSize;
        m_StoredStarts[i + 1] = m_StoredStarts[i] + m_BlockInfo.blocks[i].compressedSize;
    }
}

bool ArchiveStorageReader::AcquireFile()
{
    MutexLock hold(m_FileLock);
    // Only the step from 0 to 1 opens the file; later holders just raise the count and share the
    // open file.
    if (m_OpenCount++ == 0 && !m_File.OpenEntry(m_Entry, kFileReadMode))
    {
        // A failed open keeps no count, so the next holder tries again.
        m_OpenCount = 0;
        KV_LOG_ERROR(FormatString("Unable to open archive file: %s", m_Entry.GetPath()));
        return false;
    }
    return true;
}

void ArchiveStorageReader::ReleaseFile()
{
    MutexLock hold(m_FileLock);
    // A release with no count held is ignored, so the count cannot drop below zero.
    if (m_OpenCount > 0 && --m_OpenCount == 0)
    {
        m_File.Close();
        // Takes m_CacheLock while m_FileLock is held. The order must stay that way round: code
        // holding m_CacheLock must not read the file, which is why LoadCachedBlock decodes only
        // after letting go of it. Entries are freed without a look at their users, so reads must
        // have ended before the last holder releases.
        FreeCache();
    }
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    return std::any_of(m_BlockInfo.blocks.begin(), m_BlockInfo.blocks.end(), [](const ArchiveBlock& block) {
        return block.GetCompression() != kCompressionNone && block.IsStreamed();
    });
}

size_t ArchiveStorageReader::GetCachedBlockCount()
{
    MutexLock hold(m_CacheLock);
    return m_Cache.size();
}

// Returns false when the position is at or past the end, when there are no blocks, or when a block
// fails to read. A read that runs out of available data still returns true, so callers must look
// at bytesRead to learn how much of the buffer is filled.
bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (m_BlockInfo.blocks.empty() || position >= GetDataLength())
        return false;
    // Finds the first start beyond the position and steps back one. With starts 0, 100, 150,
    // position 120 finds 150 at index 2, giving block 1 and offset 20; position 100 also gives
    // block 1, at offset 0. The range check above guarantees that such a start exists.
    const auto found = std::upper_bound(m_BlockStarts.begin(), m_BlockStarts.end(), position);
    uint32_t blockIndex = uint32_t(found - m_BlockStarts.begin() - 1);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    uint64_t offset = position - m_BlockStarts[blockIndex];
    while (copied < size && blockIndex < m_BlockInfo.blocks.size())
    {
        const uint64_t blockRest = m_BlockInfo.blocks[blockIndex].uncompressedSize - offset;
        uint64_t got = 0;
        if (ReadFromBlock(blockIndex, offset, std::min(size - copied, blockRest), out + copied, &got) < 0)
            return false;
        copied += got;
        if (got == 0)
            break;
        // Only the first block can be entered part way; the ones after it are read from their
        // beginning.
        offset = 0;
        ++blockIndex;
    }
    if (copied > 0 && !m_DirectoryKnown)
        DiscoverDirectory(position, buffer, copied);
    if (bytesRead)
        *bytesRead = copied;
    return true;
}

int ArchiveStorageReader::ReadFromBlock(uint32_t blockIndex, uint64_t offset, uint64_t size, uint8_t* destination,
                                        uint64_t* copied)
{
    *copied = 0;
    const ArchiveBlock& block = m_BlockInfo.blocks[blockIndex];
    // Stored and decoded offsets are the same in an uncompressed block, so any part can be read
    // directly without decoding or using the cache.
    if (block.GetCompression() == kCompressionNone)
        return ReadRaw(m_StoredStarts[blockIndex] + offset, size, destination, copied) ? kArchiveResultOk : -2;
    int result = kArchiveResultOk;
    ArchiveCachedBlock* entry = FindCachedBlock(blockIndex, offset);
    // A request for a whole block that is not decoded yet decodes straight into the caller's
    // buffer: nothing is copied and no other block leaves the cache for it.
    if (!entry && !block.IsStreamed() && offset == 0 && size == block.uncompressedSize)
    {
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        result = CheckWholeBlock(blockIndex);
        if (result == kArchiveResultOk)
            result = DecodeWholeBlock(blockIndex, destination, stored);
        *copied = result == kArchiveResultOk ? size : 0;
        return result < 0 ? result : kArchiveResultOk;
    }
    // Not found among the entries, so one is set up and decoded; from here on the entry is held
    // and has to go back through ReleaseCachedBlock.
    if (!entry)
        entry = LoadCachedBlock(blockIndex, &result);
    if (!entry)
        return result < 0 ? result : kArchiveResultOk;
    // Copies what the current window covers and moves a streamed entry forward until the request
    // is met. If windows were 100 bytes, a request for 70 bytes at 150 on a fresh entry would
    // decode past window 0, copy 50 bytes from the window at 100 and 20 from the one at 200.
    // Windows only move forward, which is why FindCachedBlock rejects an entry already past the
    // offset.
    while (*copied < size)
    {
        const uint64_t wanted = offset + *copied;
        const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->decoded.size();
        if (wanted >= entry->windowStart && wanted < windowEnd)
        {
            const uint64_t piece = std::min(size - *copied, windowEnd - wanted);
            std::memcpy(destination + *copied, entry->decoded.data() + (wanted - entry->windowStart), size_t(piece));
            *copied += piece;
            continue;
        }
        result = wanted >= windowEnd && block.IsStreamed() ? DecompressNextWindow(*entry) : kArchiveResultNeedMoreData;
        if (result != kArchiveResultOk)
            break;
    }
    ReleaseCachedBlock(*entry);
    // Only negative codes fail the read. Other outcomes, such as data that has not arrived, show
    // up as a smaller copied count.
    return result < 0 ? result : kArchiveResultOk;
}

bool ArchiveStorageReader::FileHolds(uint64_t end)
{
    // Files only grow (a download fills them), so a length once seen stays true and the file is
    // asked again only for bytes beyond it.
    if (end <= m_KnownFileLength.load())
        return true;
    uint64_t length;
    {
        MutexLock hold(m_FileLock);
        length = m_File.GetLength();
    }
    uint64_t known = m_KnownFileLength.load();
    // Raises the shared length without a lock. A failed exchange reloads known, so the loop ends
    // as soon as another thread has published a length at least as large, and the value never goes
    // down.
    while (length > known && !m_KnownFileLength.compare_exchange_weak(known, length))
    {
    }
    return end <= length;
}

// Positions count stored data bytes as the decoder sees them, without the legacy size field. With
// that field skipped, a read of 10 bytes at position 3 takes 2 bytes in place and then 8 bytes
// from 13, since position 5 maps to 13. A short read is not an error: it returns true with the
// smaller count.
bool ArchiveStorageReader::ReadRaw(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead)
{
    MutexLock hold(m_FileLock);
    uint8_t* out = static_cast<uint8_t*>(destination);
    *bytesRead = 0;
    if (m_SkipLzmaSize && position < kLzmaSizeFieldPosition)
    {
        const uint64_t inPlace = std::min(size, kLzmaSizeFieldPosition - position);
        uint64_t got = 0;
        if (!m_File.ReadAt(m_DataStart + position, inPlace, out, &got))
            return false;
        *bytesRead = got;
        // The file ends inside the properties, so nothing after them can be there either.
        if (got < inPlace)
            return true;
        position += inPlace;
        out += inPlace;
        size -= inPlace;
    }
    if (size == 0)
        return true;
    const uint64_t filePosition = m_DataStart + position + (m_SkipLzmaSize ? kLzmaSizeFieldLength : 0);
    uint64_t got = 0;
    if (!m_File.ReadAt(filePosition, size, out, &got))
        return false;
    *bytesRead += got;
    return true;
}

// Returns an entry held for the caller, or null when one must be loaded. Whole blocks are shared
// by any number of readers once decoded; a streamed entry goes to a single reader, because reading
// on replaces its window.
ArchiveCachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t blockIndex, uint64_t offset)
{
    const bool streamed = m_BlockInfo.blocks[blockIndex].IsStreamed();
    MutexLock hold(m_CacheLock);
    for (ArchiveCachedBlock* entry : m_Cache)
    {
        if (entry->blockIndex != blockIndex)
            continue;
        if (!streamed)
        {
            // Counted before the lock is dropped, since LoadCachedBlock passes over entries with
            // users. Without this the entry could be given to another block during the wait.
            entry->users.fetch_add(1);
            // The decoding thread needs this lock to record a failure, so it cannot be held while
            // waiting. It is taken again afterwards because the scoped lock expects to own it on
            // return.
            m_CacheLock.Unlock();
            while (entry->busy.load() != 0)
                Thread::Sleep(kBusyWaitSeconds);
            m_CacheLock.Lock();
            // The decode this thread waited for failed and the entry was detached from its block.
            // The caller then goes through LoadCachedBlock itself and gets its own result.
            if (entry->blockIndex != blockIndex)
            {
                entry->users.fetch_sub(1);
                return nullptr;
            }
            entry->stamp = NextStamp();
            return entry;
        }
        uint32_t idle = 0;
        // A stream in use by another reader is passed over rather than waited for, so one block
        // may have several entries at different positions.
        if (!entry->busy.compare_exchange_strong(idle, 1))
            continue;
        // The end of the window counts as a match, so a sequential reader continues the same
        // stream. With a window of 0 to 99, offset 100 is accepted, while 150 is left to another
        // entry or a new one that starts from the block's beginning.
        if (offset >= entry->windowStart && offset <= uint64_t(entry->windowStart) + entry->decoded.size())
        {
            entry->users.fetch_add(1);
            entry->stamp = NextStamp();
            return entry;
        }
        entry->busy.store(0);
    }
    return nullptr;
}

// Picks or creates an entry under the lock, then decodes outside it so that other blocks stay
// readable meanwhile. A returned entry has one user counted for the caller, and a streamed one
// also stays busy until it is released.
ArchiveCachedBlock* ArchiveStorageReader::LoadCachedBlock(uint32_t blockIndex, int* result)
{
    const bool streamed = m_BlockInfo.blocks[blockIndex].IsStreamed();
    ArchiveCachedBlock* chosen = nullptr;
    bool decoded = false;
    {
        MutexLock hold(m_CacheLock);
        // A block that failed to decode is not tried again, which spares repeated work on damaged
        // data.
        if (std::find(m_DamagedBlocks.begin(), m_DamagedBlocks.end(), blockIndex) != m_DamagedBlocks.end())
        {
            *result = kArchiveResultFailed;
            return nullptr;
        }
        size_t chosenSlot = m_Cache.size();
        // Looks for the idle entry with the oldest stamp, keeping the best candidate so far marked
        // busy. With stamps 7, 3, 5 it claims the first, swaps it for the second, then lets the
        // third go.
        for (size_t slot = 0; slot < m_Cache.size(); ++slot)
        {
            ArchiveCachedBlock* entry = m_Cache[slot];
            uint32_t idle = 0;
            if (entry->users.load() != 0 || !entry->busy.compare_exchange_strong(idle, 1))
                continue;
            if (chosenSlot == m_Cache.size() || entry->stamp < m_Cache[chosenSlot]->stamp)
            {
                if (chosenSlot != m_Cache.size())
                    m_Cache[chosenSlot]->busy.store(0);
                chosenSlot = slot;
            }
            else
                entry->busy.store(0);
        }
        ArchiveCachedBlock* kept = streamed ? nullptr : TakeKeptBlock(blockIndex);
        if (chosenSlot != m_Cache.size())
        {
            // The idle entry's decoded block is kept aside; the slot takes the block asked for
            // when it was kept, else a spare entry to decode into.
            chosen = KeepIdleBlock(m_Cache[chosenSlot], kept);
            m_Cache.erase(m_Cache.begin() + std::ptrdiff_t(chosenSlot));
        }
        else
            chosen = kept ? kept : KV_NEW(ArchiveCachedBlock, kMemFile);
        if (!chosen)
        {
            *result = kArchiveResultFailed;
            return nullptr;
        }
        m_Cache.insert(m_Cache.begin() + std::ptrdiff_t(std::min(chosenSlot, m_Cache.size())), chosen);
        // Set before the lock is released: readers that find the entry by its block index now wait
        // until the decode ends.
        chosen->busy.store(1);
        decoded = chosen == kept;
        if (decoded)
            chosen->stamp = NextStamp();
        else
            AssignCachedBlock(*chosen, blockIndex);
        chosen->users.store(1);
    }
    if (decoded)
        *result = kArchiveResultOk;
    else
        *result = streamed ? DecompressNextWindow(*chosen) : DecompressWholeBlock(*chosen);
    // A streamed entry short of data is still usable, since it holds what was decoded and can go
    // on when the file has grown. A whole block is usable only when complete.
    if (*result == kArchiveResultOk || (streamed && *result == kArchiveResultNeedMoreData))
    {
        if (!streamed)
            chosen->busy.store(0);
        return chosen;
    }
    MutexLock hold(m_CacheLock);
    // Missing bytes and read errors are left out of the list, so those blocks are tried again on
    // the next request.
    if (*result == kArchiveResultFailed)
        m_DamagedBlocks.push_back(blockIndex);
    // Detaching the block before clearing busy is what tells waiting readers in FindCachedBlock
    // that there is nothing to share.
    AssignCachedBlock(*chosen, ArchiveCachedBlock::kNoBlock);
    chosen->users.fetch_sub(1);
    chosen->busy.store(0);
    return nullptr;
}

// Moves ownership of a set-aside block back to the caller, or returns null. Runs under
// m_CacheLock, as KeepIdleBlock does.
ArchiveCachedBlock* ArchiveStorageReader::TakeKeptBlock(uint32_t blockIndex)
{
    for (size_t i = 0; i < m_Kept.size(); ++i)
    {
        ArchiveCachedBlock* entry = m_Kept[i];
        if (entry->blockIndex == blockIndex)
        {
            m_Kept.erase(m_Kept.begin() + std::ptrdiff_t(i));
            m_KeptBytes -= entry->decoded.size();
            return entry;
        }
    }
    return nullptr;
}

// Takes ownership of both entries and returns the one to put in the freed slot: the kept block if
// given, else a spare whose contents the caller resets. An idle entry with no whole block worth
// keeping is simply reused when nothing was kept.
ArchiveCachedBlock* ArchiveStorageReader::KeepIdleBlock(ArchiveCachedBlock* idle, ArchiveCachedBlock* kept)
{
    const bool holdsWholeBlock = idle->blockIndex != ArchiveCachedBlock::kNoBlock &&
                                 !m_BlockInfo.blocks[idle->blockIndex].IsStreamed() && !idle->decoded.empty();
    if (!holdsWholeBlock && !kept)
        return idle;
    idle->busy.store(0);
    if (holdsWholeBlock)
    {
        // New blocks join at the back, so the front is the one set aside longest ago. Its decoded
        // size must not change while it is here, since the same size is subtracted when it leaves.
        m_Kept.push_back(idle);
        m_KeptBytes += idle->decoded.size();
    }
    else
        FreeCachedBlock(idle);
    // The oldest kept blocks beyond the budget give way; the first of them is reused.
    ArchiveCachedBlock* spare = kept;
    while (m_KeptBytes > kKeptBlockBytes || m_Kept.size() > kMaxKeptBlocks)
    {
        ArchiveCachedBlock* oldest = m_Kept.front();
        m_Kept.erase(m_Kept.begin());
        m_KeptBytes -= oldest->decoded.size();
        if (spare)
            FreeCachedBlock(oldest);
        else
            spare = oldest;
    }
    return spare ? spare : KV_NEW(ArchiveCachedBlock, kMemFile);
}

// Binds an entry to a block, or to none with kNoBlock, and clears everything left from its
// previous use.
void ArchiveStorageReader::AssignCachedBlock(ArchiveCachedBlock& entry, uint32_t blockIndex)
{
    const ArchiveBlock* block = blockIndex != ArchiveCachedBlock::kNoBlock ? &m_BlockInfo.blocks[blockIndex] : nullptr;
    const bool streamedCompressed = block && block->IsStreamed() && block->GetCompression() != kCompressionNone;
    // Decoder state is kept only when the next block is streamed with the same compression, in
    // which case BeginStream gets the existing state to work with.
    if (entry.streamState && (!streamedCompressed || block->GetCompression() != entry.streamCompression))
    {
        m_Decompressors[entry.streamCompression]->EndStream(entry.streamState);
        entry.streamState = nullptr;
    }
    entry.blockIndex = blockIndex;
    entry.windowStart = 0;
    entry.decoded.clear();
    if (streamedCompressed)
    {
        IDecompressor* decompressor =
            block->GetCompression() < kCompressionTypeCount ? m_Decompressors[block->GetCompression()] : nullptr;
        // Keeps a size claimed in the block list from making the decoder plan for more output than
        // the stored bytes could give.
        const uint64_t decodedSizeLimit =
            std::min<uint64_t>(block->uncompressedSize, GetMaxDecodedSize(block->GetCompression(), block->compressedSize));
        if (decompressor && decompressor->BeginStream(&entry.streamState, decodedSizeLimit))
            entry.streamCompression = block->GetCompression();
    }
    entry.input.clear();
    entry.inputUsed = 0;
    entry.storedRead = 0;
    entry.stamp = NextStamp();
}

int ArchiveStorageReader::CheckWholeBlock(uint32_t blockIndex)
{
    const ArchiveBlock& block = m_BlockInfo.blocks[blockIndex];
    const uint32_t compression = block.GetCompression();
    // The order decides the answer: an unknown compression fails at once, absent bytes ask for
    // more data, and only a complete block can be called damaged for its size.
    if (compression >= kCompressionTypeCount || !m_Decompressors[compression])
        return kArchiveResultFailed;
    // Room is made only for blocks whose stored bytes are all there and whose size is possible.
    if (!FileHolds(m_DataStart + m_StoredStarts[blockIndex] + block.compressedSize))
        return kArchiveResultNeedMoreData;
    if (block.compressedSize != block.uncompressedSize &&
        !IsPlausibleDecodedSize(compression, block.compressedSize, block.uncompressedSize))
        return kArchiveResultFailed;
    return kArchiveResultOk;
}

// Fills destination, which must have room for the block's uncompressedSize, and expects
// CheckWholeBlock to have passed. Equal sizes mean the block was stored as is: 1000 of 1000 bytes
// go directly to destination, while 600 of 1000 are read into input and decoded from there.
int ArchiveStorageReader::DecodeWholeBlock(uint32_t blockIndex, uint8_t* destination, dynamic_array<uint8_t>& input)
{
    const ArchiveBlock& block = m_BlockInfo.blocks[blockIndex];
    const bool stored = block.compressedSize == block.uncompressedSize;
    uint8_t* target = destination;
    if (!stored)
    {
        if (!input.resize_uninitialized(block.compressedSize))
            return kArchiveResultFailed;
        target = input.data();
    }
    uint64_t got = 0;
    if (!ReadRaw(m_StoredStarts[blockIndex], block.compressedSize, target, &got))
        return -2;
    if (got < block.compressedSize)
        return kArchiveResultNeedMoreData;
    m_DecodeCount.fetch_add(1);
    if (stored)
        return kArchiveResultOk;
    uint64_t sourceSize = block.compressedSize;
    uint64_t decodedSize = block.uncompressedSize;
    const bool decodedOk =
        m_Decompressors[block.GetCompression()]->Decompress(input.data(), &sourceSize, destination, &decodedSize);
    return decodedOk && decodedSize == block.uncompressedSize ? kArchiveResultOk : kArchiveResultFailed;
}

int ArchiveStorageReader::DecompressWholeBlock(ArchiveCachedBlock& entry)
{
    const int checked = CheckWholeBlock(entry.blockIndex);
    if (checked != kArchiveResultOk)
        return checked;
    if (!entry.decoded.resize_uninitialized(m_BlockInfo.blocks[entry.blockIndex].uncompressedSize))
        return kArchiveResultFailed;
    entry.windowStart = 0;
    const int result = DecodeWholeBlock(entry.blockIndex, entry.decoded.data(), entry.input);
    // The stored bytes are of no use once the block is decoded.
    entry.input.clear();
    return result;
}

// Replaces the entry's window with the next part of the block, carrying on from the decoder state
// and unused input of the previous call. The caller must hold the entry busy.
int ArchiveStorageReader::DecompressNextWindow(ArchiveCachedBlock& entry)
{
    const ArchiveBlock& block = m_BlockInfo.blocks[entry.blockIndex];
    IDecompressor* decompressor =
        block.GetCompression() < kCompressionTypeCount ? m_Decompressors[block.GetCompression()] : nullptr;
    if (!decompressor || !entry.streamState)
        return kArchiveResultFailed;
    // The decoder's history is sized from the block's decoded size, so it starts only once the
    // file holds stored bytes of the block enough to decode to that size: a size field alone
    // reserves nothing.
    const uint64_t storedToStart =
        std::min<uint64_t>(block.compressedSize, GetMinStoredSize(block.GetCompression(), block.uncompressedSize));
    if (entry.storedRead == 0 && !FileHolds(m_DataStart + m_StoredStarts[entry.blockIndex] + storedToStart))
        return kArchiveResultNeedMoreData;
    // Advances by what was really decoded, not by a full window. If windows were 100 bytes, a
    // 250-byte block would go through starts 0, 100, 200 with lengths 100, 100, 50; had the first
    // call stopped at 30 bytes, the next would start at 30.
    entry.windowStart += uint32_t(entry.decoded.size());
    const uint32_t windowLength = std::min<uint32_t>(block.uncompressedSize - entry.windowStart, kStreamWindowSize);
    if (!entry.decoded.resize_uninitialized(windowLength))
        return kArchiveResultFailed;
    m_DecodeCount.fetch_add(1);
    const bool lastWindow = entry.windowStart + windowLength == block.uncompressedSize;
    uint32_t produced = 0;
    int result = kArchiveResultOk;
    while (produced < windowLength)
    {
        // New stored bytes are read only when the last piece is used up, because the read
        // overwrites the input buffer.
        if (entry.inputUsed == entry.input.size() && entry.storedRead < block.compressedSize)
        {
            const uint32_t piece = std::min<uint32_t>(block.compressedSize - entry.storedRead, kStreamWindowSize);
            uint64_t got = 0;
            if (!entry.input.resize_uninitialized(piece) ||
                !ReadRaw(m_StoredStarts[entry.blockIndex] + entry.storedRead, piece, entry.input.data(), &got))
            {
                entry.input.clear();
                result = -2;
                break;
            }
            // Cut to the bytes that arrived, so the decoder is not fed the unfilled rest and the
            // next read starts right after them.
            entry.input.resize_uninitialized(size_t(got));
            entry.inputUsed = 0;
            entry.storedRead += uint32_t(got);
        }
        const uint64_t undecoded = entry.input.size() - entry.inputUsed;
        // The decoder is told that the input ends only when all stored bytes have been read and
        // this window reaches the block's end.
        const bool final = entry.storedRead == block.compressedSize && lastWindow;
        if (undecoded == 0 && !final)
        {
            result = kArchiveResultNeedMoreData;
            break;
        }
        uint64_t consumed = undecoded;
        uint64_t output = windowLength - produced;
        if (!decompressor->DecompressStream(entry.streamState, entry.input.data() + entry.inputUsed, &consumed,
                                            entry.decoded.data() + produced, &output, final))
        {
            result = kArchiveResultFailed;
            break;
        }
        entry.inputUsed += uint32_t(consumed);
        produced += uint32_t(output);
        // A decoder that neither takes input nor gives output would keep this loop running
        // forever.
        if (consumed == 0 && output == 0)
        {
            result = kArchiveResultNeedMoreData;
            break;
        }
    }
    // Keeps the decoded size equal to the valid bytes, which both the window checks and the next
    // call's start depend on.
    entry.decoded.resize_uninitialized(produced);
    return result;
}

void ArchiveStorageReader::ReleaseCachedBlock(ArchiveCachedBlock& entry)
{
    // The recency stamp is the same counter lookups use, so the oldest entry is reused first.
    entry.stamp = NextStamp();
    // Looked up before the use is given up: once users reaches 0, a whole-block entry can be
    // assigned to another block by a different thread.
    const bool streamed = m_BlockInfo.blocks[entry.blockIndex].IsStreamed();
    entry.users.fetch_sub(1);
    if (streamed)
        entry.busy.store(0);
}

void ArchiveStorageReader::FreeCachedBlock(ArchiveCachedBlock* entry)
{
    if (entry->streamState)
        m_Decompressors[entry->streamCompression]->EndStream(entry->streamState);
    KV_DELETE(entry, kMemFile);
}

void ArchiveStorageReader::FreeCache()
{
    MutexLock hold(m_CacheLock);
    for (dynamic_array<ArchiveCachedBlock*>* list : {&m_Cache, &m_Kept})
    {
        for (ArchiveCachedBlock* entry : *list)
            FreeCachedBlock(entry);
        list->clear();
    }
    m_KeptBytes = 0;
}

// Tries to parse the legacy directory from bytes callers have read, gathering the start of the
// data over several reads until it is long enough. The flag is tested again under the lock, as
// another read may have found the directory first.
void ArchiveStorageReader::DiscoverDirectory(uint64_t position, const void* bytes, uint64_t size)
{
    MutexLock hold(m_DirectoryLock);
    if (m_DirectoryKnown)
        return;
    const auto parse = [this](ArchiveStreamReader& reader) { return ReadLegacyDirectory(reader, m_Nodes); };
    // A first read that already spans the directory is parsed in place, without a copy.
    if (position == 0 && m_DirectoryBuffer.empty() && ParseFromMemory(bytes, size, parse))
    {
        m_DirectoryKnown = true;
        return;
    }
    // The bytes gathered so far are the data's start; a read that reaches past them extends
    // them, and one that leaves a gap holds nothing of use.
    const uint64_t gathered = m_DirectoryBuffer.size();
    if (position > gathered || position + size <= gathered)
        return;
    // Bytes of this read that are already gathered. With 100 gathered, a read of 80 at position 60
    // overlaps by 40, so the buffer grows to 140 and the last 40 bytes are appended.
    const uint64_t known = gathered - position;
    if (!m_DirectoryBuffer.resize_uninitialized(size_t(position + size)))
        return;
    std::memcpy(m_DirectoryBuffer.data() + gathered, static_cast<const uint8_t*>(bytes) + known, size_t(size - known));
    if (ParseFromMemory(m_DirectoryBuffer.data(), m_DirectoryBuffer.size(), parse))
    {
        m_DirectoryKnown = true;
        m_DirectoryBuffer.clear();
    }
}

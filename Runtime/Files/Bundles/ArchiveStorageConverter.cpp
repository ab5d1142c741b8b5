/*
 * Converts an archive fed in pieces into an output file, either by copying its stored bytes or by
 * decoding and storing its data again. Feed fills the ring buffer; Process, run by Feed itself or
 * by the worker, gathers enough bytes to open a reader over that buffer, lets the listener pick a
 * route through BeginOutput, then has ConvertPieces move data until the buffer runs dry. Finish
 * stops the worker, runs Process once more on the caller's thread and completes the file. The
 * reader and the sizes are plain fields published through m_HeaderParsed; m_Failed and
 * m_InputEnded carry state between feeder and worker.
 */
#include "Runtime/Files/Bundles/ArchiveStorageConverter.h"

#include <algorithm>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Archive/Compressors.h"

namespace
{
constexpr uint32_t kConverterCompressionLevel = 1;
// The ring buffer's writer waits once more than this much is buffered.
constexpr uint64_t kBlockingLimit = 7 * ArchiveStorageConverter::kBufferBlockSize;

// Block info bytes of the source stored without compression: hash, count, one record a block,
// then the node count and one record a node.
uint64_t UncompressedBlockInfoSize(uint64_t blockCount, const ArchiveNodes* nodes)
{
    // One block and one node with a 9-character path give 20 + 10 + 4 + 21 + 9 = 64 bytes. Without
    // a node list the sum stops at 34, so the result grows once the list is known.
    uint64_t size = 20 + 10 * blockCount + 4;
    if (nodes)
    {
        for (const ArchiveNode& node : *nodes)
            size += 21 + node.path.size();
    }
    return size;
}

// True when a single block rules out a plain copy. An archive without blocks gives false and is
// copied.
bool NeedsRewrite(const ArchiveBlockInfo& info, uint32_t target)
{
    return std::any_of(info.blocks.begin(), info.blocks.end(), [target](const ArchiveBlock& block) {
        // A streamed block that is compressed forces a re-write even if its type equals the
        // target, so this test comes before the target is looked at.
        const uint32_t type = block.GetCompression();
        if (block.IsStreamed() && type != kCompressionNone)
            return true;
        // An LZ4 target also tolerates other block types: LZMA and types numbered above
        // kCompressionLz4HC are what it turns down. Any other target needs an exact match.
        if (target == kCompressionLz4)
            return type == kCompressionLzma || type > kCompressionLz4HC;
        return type != target;
    });
}

// A compressed block that is not streamed is decoded only once it is all there; the buffer may
// then have to hold more than its blocking limit.
bool FitsBlockingLimit(const ArchiveBlockInfo& info)
{
    // The limit is 7 * 65536 = 458752 bytes. One larger compressed block that is not streamed
    // makes this false, and TryReadHeader then leaves blocking off: a feeder waiting for room and
    // a worker waiting for the rest of that block would wait for each other.
    return std::all_of(info.blocks.begin(), info.blocks.end(), [](const ArchiveBlock& block) {
        return block.IsStreamed() || block.GetCompression() == kCompressionNone || block.compressedSize <= kBlockingLimit;
    });
}
} // namespace

// m_BufferFile is built over m_Buffer, so m_Buffer has to stay declared before it in the class;
// members are initialised in declaration order.
ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool useThread)
    : m_Listener(listener),
      m_Buffer(KV_NEW(RingBufferMemoryFileData, kMemFile, kMemFile, kBufferBlockSize)),
      m_BufferFile(kMemFile, m_Buffer, kFileReadMode),
      m_UseThread(useThread)
{
    m_Worker.SetName("ArchiveStorageConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // The worker uses the reader, the outputs and the buffer, so it has to be gone before the
    // first of them is taken down.
    StopWorker();
    if (m_CopyOutput)
    {
        m_CopyOutput->Close();
        KV_DELETE(m_CopyOutput, kMemFile);
    }
    KV_DELETE(m_Writer, kMemFile);
    if (m_Reader)
    {
        // The reader was opened over m_BufferFile, so it lets go of that file before the file is
        // closed and the buffer released.
        m_Reader->ReleaseFile();
        m_Reader->Release();
    }
    m_BufferFile.Close();
    m_Buffer->Release();
}

void ArchiveStorageConverter::StopWorker()
{
    // The flag is set before the signal. A worker woken the other way round could find
    // m_InputEnded still false and go back to waiting.
    m_InputEnded.store(true);
    m_Wake.Signal();
    m_Worker.WaitForExit(kThreadWaitSignalQuit);
}

int ArchiveStorageConverter::Feed(const void* bytes, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    uint64_t fed = 0;
    // The body runs at least once, so a call with size 0 still lets Process continue with what is
    // already buffered.
    do
    {
        // With a worker, the bytes go in pieces of one buffer block and the worker is woken for
        // each, so that a feeder waiting for room always has a worker releasing it.
        const uint64_t piece = m_UseThread ? std::min(size - fed, kBufferBlockSize) : size - fed;
        if (m_Buffer->Write(m_Received, piece, in + fed) != piece)
            return kArchiveResultFailed;
        m_Received += piece;
        fed += piece;
        // In a do-while this jumps to the loop condition. Without a worker the piece was the whole
        // input, so the loop ends and Process runs below.
        if (!m_UseThread)
            continue;
        // Checked after the write, because a write that waited for room may have been let go by a
        // worker that failed in the meantime.
        if (m_Failed.load())
            return kArchiveResultFailed;
        // A worker the system cannot create fails the conversion: nothing would take the bytes.
        if (!m_Worker.IsRunning() && !m_Worker.Run(&ArchiveStorageConverter::ThreadMain, this))
        {
            m_Failed.store(true);
            return kArchiveResultFailed;
        }
        if (!m_InputEnded.load())
            m_Wake.Signal();
    } while (fed < size);
    // With a worker, Ok says only that no failure has been seen so far, not that the bytes are
    // converted. The caller learns the final outcome from Finish.
    return m_UseThread ? (m_Failed.load() ? kArchiveResultFailed : kArchiveResultOk) : Process();
}

void* ArchiveStorageConverter::ThreadMain(void* data)
{
    auto* converter = static_cast<ArchiveStorageConverter*>(data);
    while (!converter->m_Worker.IsQuitSignaled())
    {
        // Both Ok and NeedMoreData lead to the wait below; a later piece may still bring work,
        // such as a node list that became known.
        const int result = converter->Process();
        if (result == kArchiveResultFailed)
        {
            // Set before the feeder is let go, so that Feed finds the failure when its write
            // returns.
            converter->m_Failed.store(true);
            // A feeder waiting for room is let go; nothing will be read any more.
            converter->m_Buffer->SetBlocking(false);
            converter->m_Buffer->ReleaseUpTo(converter->m_Buffer->GetLength());
            break;
        }
        // Finish converts whatever is left on its own thread once the input has ended.
        if (converter->m_InputEnded.load())
            break;
        // A signal given while Process was still running is counted by the semaphore, so this wait
        // returns at once and the new bytes are not overlooked.
        converter->m_Wake.WaitForSignal();
    }
    return nullptr;
}

// Parses the header from the first byte on each call and keeps nothing but m_Needed, the number of
// bytes that must have arrived before a reader is opened. A header cut short can therefore simply
// be tried again.
int ArchiveStorageConverter::ReadHeaderFields()
{
    FileEntry entry = MakeFileAdapterEntry(kMemTempAlloc, &m_BufferFile, false);
    FileAccessor file;
    file.OpenEntry(entry, kFileReadMode);
    ArchiveStreamReader stream(file, 0);
    std::string signature;
    const ArchiveKind kind = ReadArchiveSignature(stream, signature);
    ArchiveHeader header;
    ArchiveBlockInfo info;
    int result;
    switch (kind)
    {
    case kArchiveKindCurrent:
        result = ReadCurrentHeaderFields(stream, header);
        break;
    case kArchiveKindLegacyWeb:
    case kArchiveKindLegacyRaw:
        result = ReadLegacyHeader(stream, kind, header, info);
        break;
    case kArchiveKindUnknown:
        // An unknown signature is worth waiting for only if the stream ran out while what was read
        // could still grow into a known one.
        result = stream.Failed() && IsArchiveSignaturePrefix(signature) ? kArchiveResultNeedMoreData : kArchiveResultFailed;
        break;
    default:
        result = kArchiveResultFailed;
        break;
    }
    file.Close();
    if (result != kArchiveResultOk)
        return result;
    // Legacy headers give the needed size directly. A current header with its block info in front
    // needs the bytes up to the end of that info; with the info at the end, the whole file has to
    // be buffered first.
    if (kind != kArchiveKindCurrent)
        m_Needed = header.compressedBlockInfoSize;
    else if ((header.flags & kArchiveBlockInfoAtEnd) == 0)
        m_Needed = header.GetBlockInfoPosition() + header.compressedBlockInfoSize;
    else
        m_Needed = header.fileSize;
    // Zero in m_Needed means the header is not understood yet, so a computed zero cannot count as
    // success.
    return m_Needed == 0 ? kArchiveResultNeedMoreData : kArchiveResultOk;
}

int ArchiveStorageConverter::TryReadHeader()
{
    // Taken once, since a feeder on another thread may add bytes meanwhile; those are counted on
    // the next call.
    const uint64_t available = m_Buffer->GetLength();
    // Once m_Needed is known, later calls skip the parsing and just compare lengths.
    if (m_Needed == 0)
    {
        if (available < kMinimumHeaderBytes)
            return kArchiveResultNeedMoreData;
        const int result = ReadHeaderFields();
        if (result != kArchiveResultOk)
            return result;
    }
    if (available < m_Needed)
        return kArchiveResultNeedMoreData;
    m_BufferFile.Seek(0, kFileSeekBegin);
    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    const int opened = reader->OpenEntry(MakeFileAdapterEntry(kMemFile, &m_BufferFile, false), 0);
    if (opened != kArchiveResultOk)
    {
        // m_Reader stays null on this path, so a later Process call starts here again with a new
        // reader.
        reader->Release();
        return opened;
    }
    m_Reader = reader;
    // Nothing is released yet: the copy route starts again from the first byte.
    m_Processed.store(0);
    m_DataLength = reader->GetDataLength();
    m_HeaderSize = reader->GetHeader().GetHeaderSize();
    // Counts decoded data for now. BeginOutput replaces it with the stored file size if the copy
    // route is chosen.
    m_Total.store(m_DataLength);
    m_ArchiveFileSize.store(reader->GetHeader().fileSize, std::memory_order_relaxed);
    // The release store follows the writes to m_Reader, m_DataLength and m_HeaderSize, so a getter
    // that sees true through its acquire load also sees those fields. It also precedes the
    // listener calls, which can already use the getters.
    m_HeaderParsed.store(true, std::memory_order_release);
    // Only a worker can free a waiting feeder, and only while every block it needs fits.
    if (m_UseThread && FitsBlockingLimit(reader->GetBlockInfo()))
        m_Buffer->SetBlocking(true);
    return kArchiveResultOk;
}

int ArchiveStorageConverter::Process()
{
    if (!m_Reader)
    {
        const int result = TryReadHeader();
        if (result != kArchiveResultOk)
            return result;
        if (m_Listener && !m_Listener->OnArchiveHeaderParsed(*this, *m_Reader))
            return kArchiveResultFailed;
    }
    // The node list may become known only after some data is decoded, so this is tested on every
    // pass until it has been reported.
    if (!m_DirectoryNotified && m_Reader->IsDirectoryKnown())
    {
        m_DirectoryNotified = true;
        if (m_Listener && !m_Listener->OnArchiveDirectoryParsed(*this, *m_Reader))
            return kArchiveResultFailed;
    }
    if (m_CopyOutput)
        return ConvertPieces(true, kCopyPieceSize);
    if (m_Writer)
        return ConvertPieces(false, m_ChunkSize);
    // No route was chosen: there is no listener, or BeginOutput was not called or did not succeed.
    return kArchiveResultFailed;
}

int ArchiveStorageConverter::ConvertPieces(bool copy, uint64_t pieceSize)
{
    for (;;)
    {
        // m_Processed and m_Total count stored bytes on the copy route and decoded bytes on the
        // other. A copy of 100000 bytes goes in pieces of 32768, 32768, 32768 and 1696 if
        // everything has arrived.
        const uint64_t processed = m_Processed.load();
        const uint64_t total = m_Total.load();
        if (processed >= total)
            return kArchiveResultOk;
        const uint64_t piece = std::min(total - processed, pieceSize);
        if (!m_Transfer.resize_uninitialized(size_t(piece)))
            return kArchiveResultFailed;
        uint64_t got = 0;
        // The copy route reads stored bytes at raw positions, the re-write route data positions.
        const bool read = copy ? m_BufferFile.ReadAt(processed, piece, m_Transfer.data(), &got)
                               : m_Reader->Read(processed, piece, m_Transfer.data(), &got);
        if (!read)
            return kArchiveResultFailed;
        // Nothing more can be read yet. m_Processed keeps its value, so the next call resumes at
        // this position.
        if (got == 0)
            return kArchiveResultNeedMoreData;
        // AddData reports no count, so presetting this lets the check below serve both routes.
        uint64_t written = got;
        const bool stored = copy ? m_CopyOutput->Write(got, m_Transfer.data(), &written)
                                 : m_Writer->AddData(m_Transfer.data(), got);
        if (!stored || written != got)
            return kArchiveResultFailed;
        m_Processed.store(processed + got);
        // The reader reads stored bytes front to back, so what lies before its last read is done.
        m_Buffer->ReleaseUpTo(copy ? processed + got : m_BufferFile.GetPosition());
    }
}

bool ArchiveStorageConverter::BeginOutput(const char* path, uint32_t compression, uint32_t blockSize)
{
    // Needs an open reader, and refuses a second route once one is set. A failed attempt leaves
    // both pointers null.
    if (m_CopyOutput || m_Writer || !m_Reader)
        return false;
    if (NeedsRewrite(m_Reader->GetBlockInfo(), compression))
    {
        // On the re-write route this is also how much ConvertPieces reads at a time, even for an
        // uncompressed target that has no chunks.
        m_ChunkSize = blockSize;
        m_Writer = KV_NEW(ArchiveStorageWriter, kMemFile);
        const bool begun = m_Writer->Open(path, false, false) &&
                           (compression != kCompressionNone
                                ? m_Writer->BeginChunkedBlocks(compression, kConverterCompressionLevel, blockSize)
                                : m_Writer->BeginStreamedBlock(kCompressionNone, kConverterCompressionLevel));
        if (!begun)
        {
            KV_DELETE(m_Writer, kMemFile);
            m_Writer = nullptr;
        }
        return begun;
    }
    m_CopyOutput = KV_NEW(FileAccessor, kMemFile);
    if (!m_CopyOutput->Open(path, kFileWriteMode))
    {
        KV_DELETE(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        KV_LOG_ERROR(FormatString("Unable to open archive file for writing: '%s'", path));
        return false;
    }
    // From here on, progress and the end of conversion are measured in stored bytes.
    m_Total.store(m_Reader->GetHeader().fileSize);
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* crc)
{
    // Once the worker has exited, this thread alone touches the reader and the output, so Process
    // can run here without a lock.
    StopWorker();
    if (m_Failed.load() || Process() != kArchiveResultOk)
        return false;
    // A stream cut off after its last block decoded can still lack bytes its header counts.
    if (m_HeaderParsed.load(std::memory_order_acquire) && m_Received < m_Reader->GetHeader().fileSize)
        return false;
    if (m_CopyOutput)
    {
        // Closed here rather than in the destructor so that a failing close reaches the caller.
        const bool closed = m_CopyOutput->Close();
        KV_DELETE(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        if (!closed)
        {
            KV_LOG_ERROR("Failed to close archive file after conversion");
            return false;
        }
        if (crc)
            *crc = 0;
        return true;
    }
    if (!m_Writer)
        return true;
    if (!m_Reader->IsDirectoryKnown())
        return false;
    // Node offsets are positions in the decoded data, whose order the re-write keeps, so they
    // carry over unchanged.
    for (const ArchiveNode& node : m_Reader->GetNodes())
    {
        if (!m_Writer->AddNode(node.path.c_str(), node.flags, node.offset, node.size))
            return false;
    }
    return m_Writer->Finish(crc);
}

const ArchiveNodes* ArchiveStorageConverter::GetNodes() const
{
    if (!m_HeaderParsed.load(std::memory_order_acquire) || !m_Reader->IsDirectoryKnown())
        return nullptr;
    return &m_Reader->GetNodes();
}

uint64_t ArchiveStorageConverter::GetUncompressedArchiveSize() const
{
    if (!m_HeaderParsed.load(std::memory_order_acquire))
        return 0;
    return m_DataLength + m_HeaderSize + UncompressedBlockInfoSize(m_Reader->GetBlockInfo().blocks.size(), GetNodes());
}

float ArchiveStorageConverter::GetProgress() const
{
    if (!m_HeaderParsed.load(std::memory_order_acquire))
        return 0.0f;
    const uint64_t total = m_Total.load();
    // Divided as double, since a float cannot hold large byte counts exactly; an archive of no
    // data reports 0.
    return total > 0 ? float(double(m_Processed.load()) / double(total)) : 0.0f;
}

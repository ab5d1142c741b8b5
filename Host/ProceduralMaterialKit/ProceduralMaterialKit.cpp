/*
 * Turns packages of image graphs into pixels in two stages that share one flat binary block. A
 * linker handle parses pushed packages, renames their identifiers, takes shuffles, fixed inputs
 * and a selection, and writes the selected outputs with the graphs behind them into the block. An
 * engine handle reads that block into its own records, takes input values and output requests, and
 * computes the queued requests in HandleStart. Finished images wait in the handle until
 * HandleGetOutputs passes them to the caller. Pixel memory comes from the context's callbacks, so
 * the allocation callback must be set before a start.
 */
#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace ProceduralMaterialKit
{
namespace
{
// The two formats begin differently, so a linked block pushed as a package, or a package opened as
// a linked block, is refused on its first four bytes.
constexpr char kPackageMagic[4] = {'K', 'S', 'P', 'K'};
constexpr char kLinkedMagic[4] = {'K', 'S', 'B', 'B'};
// Must not be 0. A failed read returns 0, and the version test is what turns a wrong magic into a
// refusal.
constexpr uint32_t kFormatVersion = 1;
// Limits of what a package or linked block may declare, checked before anything is allocated.
constexpr uint32_t kMaxGraphs = 1024;
// Applies to each list by itself: the inputs, the outputs and the sources.
constexpr uint32_t kMaxRecords = 4096;
constexpr uint32_t kMaxNameBytes = 4096;
// Sizes are powers of two, so 12 caps a side at 4096 pixels. The finished image stores its sides
// in 16 bits, which this keeps in range.
constexpr uint32_t kMaxOutputSizeLog2 = 12;
// A graph without a usable "$outputsize" gives 256 x 256.
constexpr uint32_t kDefaultOutputSizeLog2 = 8;
// Added once per earlier push: output 3 of the second push becomes 65,539, and of the third
// 131,075.
constexpr uint32_t kRenameStep = 0x10000;
// Shuffle outputs are numbered upwards from here in the order they were created.
constexpr uint32_t kFirstShuffleUID = 0x80000000u;

// Numbers are stored in the machine's own byte order, and ByteReader takes them back the same way.
// Texts are padded, so a record starts on a multiple of 4 bytes from the start of the block.
class ByteWriter
{
public:
    void U32(uint32_t value) { Append(&value, 4); }
    void U64(uint64_t value) { Append(&value, 8); }
    void Text(const std::string& text)
    {
        // "colour" is written as the length 6, its six bytes and two zero bytes. The stored length
        // leaves out the padding, which the reader works out again from its position.
        U32(uint32_t(text.size()));
        Append(text.data(), text.size());
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    void Append(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> m_Bytes;
};

// Reads what ByteWriter wrote, with a failure that sticks: after the first bad read each later
// number comes back as 0 and Ok stays false. Parsers can therefore read a whole record and test
// once, provided they do so before they accept the result.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Magic(const char (&magic)[4])
    {
        // m_At never passes m_Size, so the subtraction cannot wrap round; the other methods lean
        // on the same rule.
        if (m_Size - m_At < 4 || std::memcmp(m_Data + m_At, magic, 4) != 0)
            return m_Ok = false;
        m_At += 4;
        return true;
    }
    uint32_t U32()
    {
        uint32_t value = 0;
        Read(&value, 4);
        return value;
    }
    uint64_t U64()
    {
        uint64_t value = 0;
        Read(&value, 8);
        return value;
    }
    std::string Text()
    {
        const uint32_t length = U32();
        // The length comes from the data, so it is held against the limit and the bytes left
        // before a string of that size is made.
        if (!m_Ok || length > kMaxNameBytes || length > m_Size - m_At)
        {
            m_Ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        // The step is 0 when the position is already a multiple of 4, and 2 after a six-byte text.
        // The minimum keeps m_At within the data when the block ends before its padding does.
        m_At += std::min<size_t>((4 - m_At % 4) % 4, m_Size - m_At);
        return text;
    }
    // A count of records of at least `recordBytes` each, refused when the bytes left cannot hold them.
    uint32_t Count(uint32_t limit, size_t recordBytes)
    {
        const uint32_t count = U32();
        // A refused count returns 0, so the caller's resize allocates nothing and its loop does
        // not run. Testing the limit first also keeps the product small.
        if (!m_Ok || count > limit || size_t(count) * recordBytes > m_Size - m_At)
        {
            m_Ok = false;
            return 0;
        }
        return count;
    }
    bool Ok() const { return m_Ok; }
    size_t Position() const { return m_At; }

private:
    void Read(void* value, size_t size)
    {
        if (!m_Ok || m_Size - m_At < size)
        {
            // Nothing is copied and the position stays put, so the caller's value keeps the 0 it
            // started with.
            m_Ok = false;
            return;
        }
        std::memcpy(value, m_Data + m_At, size);
        m_At += size;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Ok = true;
};

// The contents of a linked block.
struct LinkedInput
{
    // The graph's index in the linker handle's list. Names such as "$time" can occur in several
    // graphs, so a lookup by name needs the graph as well.
    uint32_t graph;
    uint32_t identifier;
    uint32_t kind;
    // Raw 32-bit words. A float input holds the bits of its floats, and a kind with fewer than
    // four components uses only the first words.
    std::array<uint32_t, 4> value;
    // 1 when the linker set the value for good. HandleInit then leaves the input out of the list
    // the caller can see and set.
    uint32_t fixed;
    std::string name;
};

// An output as its graph declares it, which the engine can compute. A LinkedOutput is what the
// caller selected, and it draws its four channels from these by uid.
struct LinkedSource
{
    uint32_t graph;
    uint32_t uid;
    uint32_t type;
    uint32_t generator;
    // Identifiers of the inputs the generator reads. TimeRed reads neither and looks up "$time" by
    // name.
    std::array<uint32_t, 2> parameters;
};

struct LinkedOutput
{
    uint32_t uid;
    uint32_t type;
    uint32_t format;
    // 0 asks for the full chain down to 1 x 1; a larger count than the chain has is cut to it.
    uint32_t mipmapCount;
    std::array<ShuffleChannel, 4> channels;
    // Nonzero stretches each channel from its minimum to its maximum; zero copies the bytes
    // unchanged.
    uint32_t levelsOn;
};

struct LinkedData
{
    uint64_t workingSetBytes = 0;
    std::vector<LinkedInput> inputs;
    std::vector<LinkedSource> sources;
    std::vector<LinkedOutput> outputs;
};

// The order of the writes is the format. ReadLinked follows it field by field and holds the
// smallest size of each record as a number, so a change here needs both changed there, and a new
// version.
std::vector<uint8_t> WriteLinked(const LinkedData& linked)
{
    ByteWriter writer;
    for (char c : kLinkedMagic)
        writer.Bytes().push_back(uint8_t(c));
    writer.U32(0); // the block's size, filled in below
    writer.U32(kFormatVersion);
    writer.U64(linked.workingSetBytes);
    writer.U32(uint32_t(linked.inputs.size()));
    for (const LinkedInput& input : linked.inputs)
    {
        writer.U32(input.graph);
        writer.U32(input.identifier);
        writer.U32(input.kind);
        for (uint32_t word : input.value)
            writer.U32(word);
        writer.U32(input.fixed);
        writer.Text(input.name);
    }
    writer.U32(uint32_t(linked.sources.size()));
    for (const LinkedSource& source : linked.sources)
    {
        writer.U32(source.graph);
        writer.U32(source.uid);
        writer.U32(source.type);
        writer.U32(source.generator);
        writer.U32(source.parameters[0]);
        writer.U32(source.parameters[1]);
    }
    writer.U32(uint32_t(linked.outputs.size()));
    for (const LinkedOutput& output : linked.outputs)
    {
        writer.U32(output.uid);
        writer.U32(output.type);
        writer.U32(output.format);
        writer.U32(output.mipmapCount);
        for (const ShuffleChannel& channel : output.channels)
        {
            writer.U32(channel.sourceUID);
            writer.U32(channel.sourceChannel);
            writer.U32(channel.levelMinimum);
            writer.U32(channel.levelMaximum);
        }
        writer.U32(output.levelsOn);
    }
    // The size is known only once everything is written. It goes to offset 4, right behind the
    // magic, where HandleInit reads it.
    std::vector<uint8_t>& bytes = writer.Bytes();
    const uint32_t size = uint32_t(bytes.size());
    std::memcpy(bytes.data() + 4, &size, 4);
    // Bytes() gives a reference, so without the move the whole block would be copied on return.
    return std::move(bytes);
}

bool ReadLinked(const uint8_t* data, size_t size, LinkedData& linked)
{
    ByteReader reader(data, size);
    // The result needs no test here: a wrong magic makes the reads below return 0, which is not
    // the version.
    reader.Magic(kLinkedMagic);
    // The stored size, which HandleInit has already used as the length of this reader.
    reader.U32();
    if (reader.U32() != kFormatVersion)
        return false;
    linked.workingSetBytes = reader.U64();
    // The least size of an input is nine words, 36 bytes: graph, identifier, kind, four value
    // words, the fixed flag and the length of an empty name.
    linked.inputs.resize(reader.Count(kMaxRecords, 36));
    for (LinkedInput& input : linked.inputs)
    {
        input.graph = reader.U32();
        input.identifier = reader.U32();
        input.kind = reader.U32();
        for (uint32_t& word : input.value)
            word = reader.U32();
        input.fixed = reader.U32();
        input.name = reader.Text();
        if (!IsValidInputKind(input.kind))
            return false;
    }
    // Six words make 24 bytes.
    linked.sources.resize(reader.Count(kMaxRecords, 24));
    for (LinkedSource& source : linked.sources)
    {
        source.graph = reader.U32();
        source.uid = reader.U32();
        source.type = reader.U32();
        source.generator = reader.U32();
        source.parameters[0] = reader.U32();
        source.parameters[1] = reader.U32();
        // ComputeSource casts this number to Generator and has no default case, so unknown values
        // must stop here.
        if (source.generator >= kGeneratorCount)
            return false;
    }
    // Four words, four channels of four words and the levels flag are 21 words, or 84 bytes.
    linked.outputs.resize(reader.Count(kMaxRecords, 84));
    for (LinkedOutput& output : linked.outputs)
    {
        output.uid = reader.U32();
        output.type = reader.U32();
        output.format = reader.U32();
        output.mipmapCount = reader.U32();
        for (ShuffleChannel& channel : output.channels)
        {
            channel.sourceUID = reader.U32();
            channel.sourceChannel = reader.U32();
            channel.levelMinimum = reader.U32();
            channel.levelMaximum = reader.U32();
            // ComputeOutput adds this to a pixel pointer, so 4 or more would read from the next
            // pixel.
            if (channel.sourceChannel > 3)
                return false;
        }
        output.levelsOn = reader.U32();
        if (output.format != kFormatRGBA8 && output.format != kFormatPVRTC4)
            return false;
    }
    // A block cut short may show only here, since the zeros it reads back can pass the tests
    // above.
    return reader.Ok();
}

// The bytes are copied because reading an integer through a float pointer breaks the language's
// aliasing rules.
float BitsToFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint32_t FloatToBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Rounds to the nearest byte: 0.25 gives 63.75 + 0.5, cut to 64, and 0.5 gives 128.
uint8_t UnitToByte(float value)
{
    // Written as a negated comparison so that NaN, for which each comparison is false, also ends
    // as 0 and never reaches the cast.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

// Advances the caller's state and returns it. A state of 0 stays 0 for ever, so the caller must
// start from another value.
uint32_t XorShift32(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A side stops at 1 while the other goes on shrinking: in a 1024 x 256 image, level 9 is 2 x 1.
uint32_t LevelSide(uint32_t side, uint32_t level)
{
    return std::max(1u, side >> level);
}

// Counts levels until both sides have been halved down to 1, so the longer side decides: 1024 x
// 256 has 11.
uint32_t FullChainLength(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    while ((width >> levels) > 0 || (height >> levels) > 0)
        ++levels;
    return levels;
}

// Block (x, y) of a PVRTC level in the order its decoders walk: y in the even bits, x in the odd
// ones as far as the shorter side's bits go, the longer side's remaining bits above.
size_t TwiddledBlockIndex(uint32_t x, uint32_t y, uint32_t across, uint32_t down)
{
    // The number of bits both coordinates have, the base-2 logarithm of the shorter side. Both
    // sides must be powers of two for the result to number the blocks without gaps.
    uint32_t shared = 0;
    while ((1u << (shared + 1)) <= std::min(across, down))
        ++shared;
    size_t index = 0;
    for (uint32_t bit = 0; bit < shared; ++bit)
        index |= (size_t((y >> bit) & 1) << (2 * bit)) | (size_t((x >> bit) & 1) << (2 * bit + 1));
    // In a level 4 blocks across and 2 down one bit is shared. Block (3, 1) interleaves to 3, the
    // rest of x is 1, and 3 + (1 << 2) gives 7, the last of the eight. For equal sides the rest is
    // 0.
    const uint32_t rest = across > down ? x >> shared : y >> shared;
    return index | (size_t(rest) << (2 * shared));
}

// One colour per block: both end colours the block's mean, modulation 0.
void EncodePVRTC4(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* out)
{
    // A level takes at least 2 x 2 blocks, however small it is. LevelByteCount holds to the same
    // floor, and the two must agree or a small level would write past its share of the image.
    const uint32_t across = std::max(2u, width / 4), down = std::max(2u, height / 4);
    for (uint32_t by = 0; by < down; ++by)
        for (uint32_t bx = 0; bx < across; ++bx)
        {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (uint32_t py = 0; py < 4; ++py)
                for (uint32_t px = 0; px < 4; ++px)
                {
                    // Levels smaller than the blocks that cover them repeat: in a 2 x 2 level,
                    // column 5 reads column 1.
                    const uint32_t x = (bx * 4 + px) % width, y = (by * 4 + py) % height;
                    const uint8_t* pixel = rgba + (size_t(y) * width + x) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
                }
            uint32_t mean[4];
            // Adding 8 rounds to nearest. The largest sum, 16 * 255 = 4,080, still gives 255.
            for (int c = 0; c < 4; ++c)
                mean[c] = (sum[c] + 8) / 16;
            uint32_t first, second;
            if (mean[3] == 255)
            {
                // The opaque layout has its top bit set, with 5 bits each for red and green. The
                // first colour has 4 bits of blue above a mode bit left at 0, the second has 5.
                // White gives 0xFFFE and 0xFFFF.
                const uint32_t rg = 0x8000u | ((mean[0] >> 3) << 10) | ((mean[1] >> 3) << 5);
                first = rg | ((mean[2] >> 4) << 1);
                second = rg | (mean[2] >> 3);
            }
            else
            {
                // With alpha the top bit is clear and the fields shrink to 3 bits of alpha and 4
                // each of red and green. Blue gets 3 bits in the first colour, again above the
                // mode bit, and 4 in the second.
                const uint32_t argb = ((mean[3] >> 5) << 12) | ((mean[0] >> 4) << 8) | ((mean[1] >> 4) << 4);
                first = argb | ((mean[2] >> 5) << 1);
                second = argb | (mean[2] >> 4);
            }
            // Modulation 0 takes the first colour throughout, so its lower blue precision is what
            // shows.
            const uint32_t modulation = 0, colours = first | (second << 16);
            uint8_t* block = out + TwiddledBlockIndex(bx, by, across, down) * 8;
            std::memcpy(block, &modulation, 4);
            std::memcpy(block + 4, &colours, 4);
        }
}

// The next level from the last by a 2 x 2 box (a side of 1 averages what it has).
void DownsampleBox(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* out)
{
    const uint32_t outWidth = std::max(1u, width / 2), outHeight = std::max(1u, height / 2);
    for (uint32_t y = 0; y < outHeight; ++y)
        for (uint32_t x = 0; x < outWidth; ++x)
        {
            // For a side of 1 both columns or rows become 0, so the same pixels are counted twice
            // and the division by 4 still holds.
            const uint32_t x0 = std::min(x * 2, width - 1), x1 = std::min(x * 2 + 1, width - 1);
            const uint32_t y0 = std::min(y * 2, height - 1), y1 = std::min(y * 2 + 1, height - 1);
            for (int c = 0; c < 4; ++c)
            {
                // Adding 2 before the division rounds to nearest: 0, 0, 255 and 255 sum to 510 and
                // give 128. Halves go up.
                const uint32_t total = source[(size_t(y0) * width + x0) * 4 + c] + source[(size_t(y0) * width + x1) * 4 + c] +
                                       source[(size_t(y1) * width + x0) * 4 + c] + source[(size_t(y1) * width + x1) * 4 + c];
                out[(size_t(y) * outWidth + x) * 4 + c] = uint8_t((total + 2) / 4);
            }
        }
}
} // namespace

// Both parsers call this, because the engine later derives the number of value words from the
// kind.
bool IsValidInputKind(uint32_t kind)
{
    return kind <= kInputImage || (kind >= kInputInteger2 && kind <= kInputInteger4);
}

size_t LevelByteCount(uint32_t format, uint32_t width, uint32_t height)
{
    // Four bits a pixel, with each side counted as at least 8: a 4 x 4 level takes 32 bytes, the
    // four blocks EncodePVRTC4 writes.
    if (format == kFormatPVRTC4)
        return size_t(std::max(width, 8u)) * std::max(height, 8u) / 2;
    return size_t(width) * height * 4;
}

std::array<uint32_t, 4> FloatBits(float x, float y, float z, float w)
{
    return {FloatToBits(x), FloatToBits(y), FloatToBits(z), FloatToBits(w)};
}

// ---------------------------------------------------------------------------------------------
PackageGraph& PackageBuilder::AddGraph(const std::string& prototypeName, uint64_t workingSetBytes)
{
    // The builder owns the graph. The caller fills in its inputs and outputs through the reference
    // before Build reads them.
    PackageGraph& graph = m_Graphs.emplace_back();
    graph.prototypeName = prototypeName;
    graph.workingSetBytes = workingSetBytes;
    return graph;
}

std::vector<uint8_t> PackageBuilder::Build() const
{
    // ParsePackage reads the same fields in the same order, so the two must change together.
    // Nothing is checked while writing; an unknown kind or generator is refused when the package
    // is parsed.
    ByteWriter writer;
    for (char c : kPackageMagic)
        writer.Bytes().push_back(uint8_t(c));
    writer.U32(kFormatVersion);
    writer.U32(uint32_t(m_Graphs.size()));
    for (const PackageGraph& graph : m_Graphs)
    {
        writer.Text(graph.prototypeName);
        writer.U64(graph.workingSetBytes);
        writer.U32(uint32_t(graph.inputs.size()));
        for (const PackageInput& input : graph.inputs)
        {
            writer.U32(input.identifier);
            writer.Text(input.name);
            writer.U32(input.kind);
            for (uint32_t word : input.defaultValue)
                writer.U32(word);
        }
        writer.U32(uint32_t(graph.outputs.size()));
        for (const PackageOutput& output : graph.outputs)
        {
            writer.U32(output.uid);
            writer.U32(output.type);
            writer.U32(uint32_t(output.generator));
            writer.U32(output.parameters[0]);
            writer.U32(output.parameters[1]);
        }
    }
    return std::move(writer.Bytes());
}

// Replaces `graphs` only when the whole package has been read; on any failure the caller's list is
// as it was.
bool ParsePackage(const uint8_t* data, size_t size, std::vector<PackageGraph>& graphs)
{
    ByteReader reader(data, size);
    reader.Magic(kPackageMagic);
    if (reader.U32() != kFormatVersion)
        return false;
    // The least graph is 20 bytes: an empty name's length, the 8-byte working set and two counts.
    std::vector<PackageGraph> read(reader.Count(kMaxGraphs, 20));
    for (PackageGraph& graph : read)
    {
        graph.prototypeName = reader.Text();
        graph.workingSetBytes = reader.U64();
        // An input takes at least 28 bytes: identifier, name length, kind and four default words.
        graph.inputs.resize(reader.Count(kMaxRecords, 28));
        for (PackageInput& input : graph.inputs)
        {
            input.identifier = reader.U32();
            input.name = reader.Text();
            input.kind = reader.U32();
            for (uint32_t& word : input.defaultValue)
                word = reader.U32();
            if (!IsValidInputKind(input.kind))
                return false;
        }
        graph.outputs.resize(reader.Count(kMaxRecords, 20));
        for (PackageOutput& output : graph.outputs)
        {
            output.uid = reader.U32();
            output.type = reader.U32();
            const uint32_t generator = reader.U32();
            output.parameters[0] = reader.U32();
            output.parameters[1] = reader.U32();
            // Tested as a number first, so that the enum never holds a value outside its list.
            if (generator >= kGeneratorCount)
                return false;
            output.generator = Generator(generator);
        }
        // Stops at the first broken graph. The test after the loop is still needed for a package
        // whose graph count was refused, as then this loop never runs.
        if (!reader.Ok())
            return false;
    }
    if (!reader.Ok())
        return false;
    graphs = std::move(read);
    return true;
}

// ---------------------------------------------------------------------------------------------
struct LinkerContext
{
    UIDCollisionCallback uidCollision = nullptr;
    Counters counters;
};

// What the caller has pushed and chosen so far. Its identifiers are the renamed ones, so later
// calls must use the numbers reported by the collision callback.
struct LinkerHandle
{
    explicit LinkerHandle(LinkerContext* owner) : context(owner) {}
    // A bare pointer that pushes and links count through, so the linker context must outlive its
    // handles. No references are counted on this side, unlike the engine's Context.
    LinkerContext* context;
    uint32_t pushCount = 0;
    std::vector<PackageGraph> graphs;
    // Keyed by input identifier. Link reads these in place of the package defaults, so a value may
    // be fixed before or after outputs are selected.
    std::map<uint32_t, std::array<uint32_t, 4>> fixedInputs;
    std::vector<LinkedOutput> shuffles;
    // Uids in the order of selection, which becomes the order of outputs in the linked block.
    std::vector<uint32_t> selected;
    std::vector<uint64_t> linkedWords; // 8-byte aligned linked bytes
};

namespace
{
// The first match in push order wins. The pointer reaches into the handle's graph list and lasts
// only until the next push grows that list.
const PackageOutput* FindGraphOutput(const LinkerHandle& handle, uint32_t uid, uint32_t* graphIndex)
{
    for (size_t g = 0; g < handle.graphs.size(); ++g)
        for (const PackageOutput& output : handle.graphs[g].outputs)
            if (output.uid == uid)
            {
                if (graphIndex)
                    *graphIndex = uint32_t(g);
                return &output;
            }
    return nullptr;
}

const PackageInput* FindGraphInput(const LinkerHandle& handle, uint32_t identifier)
{
    for (const PackageGraph& graph : handle.graphs)
        for (const PackageInput& input : graph.inputs)
            if (input.identifier == identifier)
                return &input;
    return nullptr;
}

const LinkedOutput* FindShuffle(const LinkerHandle& handle, uint32_t uid)
{
    for (const LinkedOutput& output : handle.shuffles)
        if (output.uid == uid)
            return &output;
    return nullptr;
}

// Describes a plain graph output as a shuffle that takes the four channels of one source in order,
// so the engine has a single kind of output to compute. The levels flag stays 0, and ComputeOutput
// then writes the source without a per-channel copy.
LinkedOutput IdentityShuffle(const PackageOutput& output)
{
    LinkedOutput linked{};
    linked.uid = output.uid;
    linked.type = output.type;
    linked.format = kFormatRGBA8;
    linked.mipmapCount = 1;
    for (uint32_t c = 0; c < 4; ++c)
        linked.channels[c] = {output.uid, c, FloatToBits(0.0f), FloatToBits(1.0f)};
    return linked;
}
} // namespace

int32_t LinkerContextInit(LinkerContext** context, uint32_t apiVersion, uint32_t number)
{
    if (!context)
        return kErrorInvalidArgument;
    // Both numbers must match what the caller was built with; on a mismatch nothing is allocated
    // and the pointer is left alone.
    if (apiVersion != kLinkerApiVersion || number != kLinkerContextNumber)
        return kErrorApiVersion;
    *context = new LinkerContext();
    return kOk;
}

int32_t LinkerContextSetCallback(LinkerContext* context, uint32_t slot, void* callback)
{
    if (!context || slot != kLinkerCallbackUIDCollision)
        return kErrorInvalidArgument;
    context->uidCollision = reinterpret_cast<UIDCollisionCallback>(callback);
    return kOk;
}

const Counters& LinkerContextGetCounters(const LinkerContext* context)
{
    return context->counters;
}

int32_t LinkerContextRelease(LinkerContext* context)
{
    if (!context)
        return kErrorInvalidArgument;
    delete context;
    return kOk;
}

int32_t LinkerHandleInit(LinkerHandle** handle, LinkerContext* context)
{
    if (!handle || !context)
        return kErrorInvalidArgument;
    *handle = new LinkerHandle(context);
    return kOk;
}

int32_t LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const char* data, size_t size)
{
    if (!handle || !data)
        return kErrorInvalidArgument;
    // Parsed into a local list first, so a bad package leaves the handle and its push count
    // unchanged.
    std::vector<PackageGraph> graphs;
    if (!ParsePackage(reinterpret_cast<const uint8_t*>(data), size, graphs))
        return kErrorBadData;
    // Every identifier of a later push moves up by a step per push, so no two pushes collide.
    const uint32_t offset = kRenameStep * handle->pushCount;
    // The first push keeps its own identifiers and makes no callbacks.
    if (offset != 0)
        for (PackageGraph& graph : graphs)
        {
            for (PackageOutput& output : graph.outputs)
            {
                const uint32_t old = output.uid;
                output.uid += offset;
                // Parameters name inputs, so they must move along with them or the generator would
                // no longer find its colour. TimeRed finds its input by name, and its parameters
                // stay as given.
                if (output.generator != Generator::TimeRed)
                    for (uint32_t& parameter : output.parameters)
                        parameter += offset;
                // The caller learns each old and new number here, while the graphs are not yet
                // part of the handle.
                if (handle->context->uidCollision)
                    handle->context->uidCollision(handle, kCollisionOutput, old, output.uid);
            }
            for (PackageInput& input : graph.inputs)
            {
                const uint32_t old = input.identifier;
                input.identifier += offset;
                if (handle->context->uidCollision)
                    handle->context->uidCollision(handle, kCollisionInput, old, input.identifier);
            }
        }
    // Only now does the handle change. The raised count decides the offset of the next push.
    for (PackageGraph& graph : graphs)
        handle->graphs.push_back(std::move(graph));
    ++handle->pushCount;
    ++handle->context->counters.pushes;
    return kOk;
}

int32_t LinkerHandleCreateOutputWithShuffle(LinkerHandle* handle, uint32_t* newUID, uint32_t format,
                                            uint32_t mipmapCount, uint32_t two,
                                            const ShuffleChannel channels[4], uint32_t levelsOn)
{
    if (!handle || !newUID || !channels || two != 2)
        return kErrorInvalidArgument;
    if (format != kFormatRGBA8 && format != kFormatPVRTC4)
        return kErrorUnsupportedFormat;
    LinkedOutput output{};
    output.format = format;
    output.mipmapCount = mipmapCount;
    output.levelsOn = levelsOn;
    for (uint32_t c = 0; c < 4; ++c)
    {
        // Only graph outputs are searched, so a shuffle cannot draw on another shuffle.
        const PackageOutput* source = FindGraphOutput(*handle, channels[c].sourceUID, nullptr);
        if (!source)
            return kErrorUnknownUID;
        if (channels[c].sourceChannel > 3)
            return kErrorInvalidArgument;
        // The new output takes its type from the source of its first channel.
        if (c == 0)
            output.type = source->type;
        output.channels[c] = channels[c];
    }
    // Reached only when all four channels have passed, so a refused call uses up no uid. The first
    // shuffle gets 0x80000000, the second 0x80000001.
    output.uid = kFirstShuffleUID + uint32_t(handle->shuffles.size());
    handle->shuffles.push_back(output);
    *newUID = output.uid;
    return kOk;
}

int32_t LinkerHandleFixInput(LinkerHandle* handle, uint32_t inputUID, const uint32_t values[4])
{
    if (!handle || !values)
        return kErrorInvalidArgument;
    // The input must have been pushed already. Fixing it again replaces the earlier values.
    if (!FindGraphInput(*handle, inputUID))
        return kErrorUnknownUID;
    handle->fixedInputs[inputUID] = {values[0], values[1], values[2], values[3]};
    return kOk;
}

int32_t LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t uid)
{
    if (!handle)
        return kErrorInvalidArgument;
    if (mode == kSelectNone)
    {
        handle->selected.clear();
        return kOk;
    }
    if (mode != kSelectOutput)
        return kErrorInvalidArgument;
    // Link relies on this test: it looks a selected uid up again and uses the result without a
    // null check. Pushes and shuffles only add to their lists, so a uid found here is still there
    // then.
    if (!FindShuffle(*handle, uid) && !FindGraphOutput(*handle, uid, nullptr))
        return kErrorUnknownUID;
    // Selecting an output twice succeeds and lists it once, even when the list is full.
    if (std::find(handle->selected.begin(), handle->selected.end(), uid) != handle->selected.end())
        return kOk;
    if (handle->selected.size() >= kMaxSelectedOutputs)
        return kErrorTooManyOutputs;
    handle->selected.push_back(uid);
    return kOk;
}

int32_t LinkerHandleLink(LinkerHandle* handle, const uint8_t** data, size_t* size)
{
    if (!handle || !data || !size)
        return kErrorInvalidArgument;
    LinkedData linked;
    // A set, so a graph that feeds several channels or outputs is written once and its working set
    // counted once. It also fixes the order of the inputs to the order of the pushes, whatever the
    // order of selection.
    std::set<uint32_t> usedGraphs;
    for (uint32_t uid : handle->selected)
    {
        const LinkedOutput* shuffle = FindShuffle(*handle, uid);
        LinkedOutput output = shuffle ? *shuffle : IdentityShuffle(*FindGraphOutput(*handle, uid, nullptr));
        for (const ShuffleChannel& channel : output.channels)
        {
            uint32_t graph = 0;
            FindGraphOutput(*handle, channel.sourceUID, &graph);
            usedGraphs.insert(graph);
        }
        linked.outputs.push_back(output);
    }
    // A used graph goes in whole, with its unselected outputs as well. Graphs that no selected
    // output draws on are left out.
    for (uint32_t g : usedGraphs)
    {
        const PackageGraph& graph = handle->graphs[g];
        linked.workingSetBytes += graph.workingSetBytes;
        for (const PackageInput& input : graph.inputs)
        {
            // A fixed input is still written, since generators need its value; only its flag hides
            // it from the engine's caller.
            const auto fixed = handle->fixedInputs.find(input.identifier);
            const bool isFixed = fixed != handle->fixedInputs.end();
            linked.inputs.push_back({g, input.identifier, input.kind, isFixed ? fixed->second : input.defaultValue,
                                     isFixed ? 1u : 0u, input.name});
        }
        for (const PackageOutput& output : graph.outputs)
            linked.sources.push_back({g, output.uid, output.type, uint32_t(output.generator), output.parameters});
    }
    const std::vector<uint8_t> bytes = WriteLinked(linked);
    // Rounded up to whole 64-bit words because HandleInit refuses data that is not on an 8-byte
    // boundary, which a byte vector does not promise. The caller gets a pointer into this buffer,
    // which the next link or the handle's release takes away, and the size without the rounding.
    handle->linkedWords.assign((bytes.size() + 7) / 8, 0);
    std::memcpy(handle->linkedWords.data(), bytes.data(), bytes.size());
    *data = reinterpret_cast<const uint8_t*>(handle->linkedWords.data());
    *size = bytes.size();
    ++handle->context->counters.links;
    return kOk;
}

int32_t LinkerHandleRelease(LinkerHandle* handle)
{
    if (!handle)
        return kErrorInvalidArgument;
    delete handle;
    return kOk;
}

// ---------------------------------------------------------------------------------------------
struct Context
{
    explicit Context(void* user) : userData(user) {}
    void* userData;
    OutputComputedCallback outputComputed = nullptr;
    MemoryBudgetExceededCallback budgetExceeded = nullptr;
    // Must be set before HandleStart, which refuses to run without it. Blocks are asked for with
    // an alignment of 16.
    MallocCallback allocate = nullptr;
    FreeCallback release = nullptr;
    InputImageCallback inputImage = nullptr;
    InputImageLockCallback inputImageLock = nullptr;
    Counters counters;
    // One reference for the caller's context and one per handle: a released context lives on
    // until its last handle is released, on whichever thread that happens.
    std::atomic<uint32_t> references{1};
    // Set by the first ContextRelease, so that a second one is refused while handles still keep
    // the context alive, and does not take away a handle's reference.
    std::atomic<bool> released{false};
};

// fetch_sub returns the count from before, so 1 means this was the last reference. With two
// threads releasing at once just one of them sees it and deletes.
static void ReleaseContextReference(Context* context)
{
    if (context->references.fetch_sub(1) == 1)
        delete context;
}

// An opened block with its current input values, queued requests and finished images. Everything
// in the block is copied into `linked`, so the caller may drop the bytes after HandleInit.
struct Handle
{
    struct Request
    {
        // An index into linked.outputs, not a uid.
        uint32_t output;
        size_t userData;
    };
    explicit Handle(Context* owner) : context(owner) {}
    Context* context;
    LinkedData linked;
    // With inputs A, B and C, and B fixed, this holds 0 and 2, so the caller's index 1 means C.
    std::vector<uint32_t> visibleInputs; // indexes into linked.inputs of the inputs not fixed
    std::vector<const void*> imageValues;
    std::vector<Request> requests;
    std::vector<ImageData> computed; // per output; null pixels when none is held
    MemoryBudget budget{};
};

namespace
{
const LinkedInput* FindLinkedInput(const Handle& handle, uint32_t identifier, uint32_t* index)
{
    for (size_t i = 0; i < handle.linked.inputs.size(); ++i)
        if (handle.linked.inputs[i].identifier == identifier)
        {
            if (index)
                *index = uint32_t(i);
            return &handle.linked.inputs[i];
        }
    return nullptr;
}

// Names are matched within one graph, so each graph reads its own "$time", "$randomseed" and
// "$outputsize".
const LinkedInput* FindNamedInput(const Handle& handle, uint32_t graph, const char* name)
{
    for (const LinkedInput& input : handle.linked.inputs)
        if (input.graph == graph && input.name == name)
            return &input;
    return nullptr;
}

std::array<float, 4> InputColour(const Handle& handle, uint32_t identifier)
{
    const LinkedInput* input = FindLinkedInput(handle, identifier, nullptr);
    // A missing input, or one that is not a float kind, gives transparent black.
    if (!input || input->kind > kInputFloat4)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // Float kinds count up from 0 for one component, so the loop fills kind + 1 channels. The rest
    // keep these values: a three-component colour is opaque.
    std::array<float, 4> colour = {0.0f, 0.0f, 0.0f, 1.0f};
    for (uint32_t c = 0; c <= input->kind; ++c)
        colour[c] = BitsToFloat(input->value[c]);
    return colour;
}

void FillColour(uint8_t* pixels, size_t at, const std::array<float, 4>& colour)
{
    for (size_t c = 0; c < 4; ++c)
        pixels[at * 4 + c] = UnitToByte(colour[c]);
}

// One pixel repeated: a small block of it is copied over the image, so the fill runs at copy speed.
void FillAll(uint8_t* pixels, size_t count, const std::array<float, 4>& colour)
{
    constexpr size_t kPatternPixels = 1024;
    uint8_t pattern[kPatternPixels * 4];
    // The first pixel is written by hand, then each copy doubles the filled part from 1 to 1024
    // pixels in ten copies.
    FillColour(pattern, 0, colour);
    for (size_t filled = 1; filled < kPatternPixels; filled *= 2)
        std::memcpy(pattern + filled * 4, pattern, std::min(filled, kPatternPixels - filled) * 4);
    // The last copy is cut to what is left: 1,500 pixels take one of 1,024 and one of 476.
    for (size_t at = 0; at < count; at += kPatternPixels)
        std::memcpy(pixels + at * 4, pattern, std::min(kPatternPixels, count - at) * 4);
}

// The source output's RGBA8 pixels at the graph's size.
void ComputeSource(Handle& handle, const LinkedSource& source, uint32_t width, uint32_t height, size_t userData,
                   uint8_t* pixels)
{
    switch (Generator(source.generator))
    {
    case Generator::ConstantColour:
    {
        FillAll(pixels, size_t(width) * height, InputColour(handle, source.parameters[0]));
        break;
    }
    case Generator::Checker:
    {
        const std::array<float, 4> colours[2] = {InputColour(handle, source.parameters[0]),
                                                 InputColour(handle, source.parameters[1])};
        const LinkedInput* seedInput = FindNamedInput(handle, source.graph, "$randomseed");
        uint32_t state = seedInput ? seedInput->value[0] : 0;
        // The arithmetic wraps at 32 bits. Neighbouring seeds are spread apart, and the one seed
        // that lands on 0 is moved off it, since XorShift32 would return nothing but zeros.
        state = state * 2654435761u + 0x6D2B79F5u;
        if (state == 0)
            state = 0x6D2B79F5u;
        uint8_t cells[kCheckerCells * kCheckerCells];
        // Cells are drawn row by row from the seeded sequence, so one seed gives one pattern at
        // each image size.
        for (uint8_t& cell : cells)
            cell = uint8_t(XorShift32(state) & 1u);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                // Multiplying before dividing spreads the cells evenly, also where the width is
                // not a multiple of their number.
                const uint32_t cx = x * kCheckerCells / width, cy = y * kCheckerCells / height;
                FillColour(pixels, size_t(y) * width + x, colours[cells[cy * kCheckerCells + cx]]);
            }
        break;
    }
    case Generator::HorizontalGradient:
    {
        const std::array<float, 4> left = InputColour(handle, source.parameters[0]);
        const std::array<float, 4> right = InputColour(handle, source.parameters[1]);
        for (uint32_t x = 0; x < width; ++x)
        {
            // Dividing by width - 1 puts the left colour exactly in the first column and the right
            // one in the last. A width of 1 would divide by zero, so it takes the left colour.
            const float t = width > 1 ? float(x) / float(width - 1) : 0.0f;
            std::array<float, 4> colour;
            for (size_t c = 0; c < 4; ++c)
                colour[c] = left[c] + (right[c] - left[c]) * t;
            for (uint32_t y = 0; y < height; ++y)
                FillColour(pixels, size_t(y) * width + x, colour);
        }
        break;
    }
    case Generator::CopyImage:
    {
        // Cleared first because the exits below leave the switch without writing a pixel.
        std::memset(pixels, 0, size_t(width) * height * 4);
        uint32_t index = 0;
        const LinkedInput* input = FindLinkedInput(handle, source.parameters[0], &index);
        if (!input || input->kind != kInputImage || !handle.context->inputImage)
            break;
        const ImageData* image = nullptr;
        // The image is asked for anew on each computation, with the request's user data to tell
        // the caller which request it serves. The callback may leave the pointer null.
        handle.context->inputImage(&handle, handle.context->userData, index, &image, userData);
        if (image && handle.context->inputImageLock)
            image = handle.context->inputImageLock(image);
        // Only a filled RGBA8 image is read; anything else leaves the output transparent black.
        if (!image || !image->pixels || image->pixelFormat != kFormatRGBA8 || image->width == 0 || image->height == 0)
            break;
        const uint8_t* from = static_cast<const uint8_t*>(image->pixels);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                // Takes the nearest source pixel at or before the position: from 2 columns to 4,
                // columns 0 and 1 read 0, and 2 and 3 read 1. The products are widened to size_t
                // before they multiply.
                const size_t sx = size_t(x) * image->width / width, sy = size_t(y) * image->height / height;
                std::memcpy(&pixels[(size_t(y) * width + x) * 4], from + (sy * image->width + sx) * 4, 4);
            }
        break;
    }
    case Generator::TimeRed:
    {
        const LinkedInput* time = FindNamedInput(handle, source.graph, "$time");
        const float seconds = time ? BitsToFloat(time->value[0]) : 0.0f;
        // The fraction of the second: 2.25 gives 0.25, a red byte of 64. Because floor rounds
        // down, -0.25 gives 0.75 and the cycle runs on unbroken below zero.
        FillAll(pixels, size_t(width) * height, {seconds - std::floor(seconds), 0.0f, 0.0f, 1.0f});
        break;
    }
    }
}

// The graph behind the first channel sets the size for the whole output, even when other channels
// come from other graphs.
void OutputSize(const Handle& handle, const LinkedOutput& output, uint32_t& width, uint32_t& height)
{
    uint32_t graph = 0;
    for (const LinkedSource& source : handle.linked.sources)
        if (source.uid == output.channels[0].sourceUID)
            graph = source.graph;
    const LinkedInput* size = FindNamedInput(handle, graph, "$outputsize");
    uint32_t log2Width = kDefaultOutputSizeLog2, log2Height = kDefaultOutputSizeLog2;
    // An integer kind with two or more components is needed, as both value[0] and value[1] are
    // read.
    if (size && size->kind >= kInputInteger2)
    {
        // Capped before the shift, since shifting a 32-bit number by 32 or more is undefined. A
        // negative value reads as a very large one and ends at the cap.
        log2Width = std::min(size->value[0], kMaxOutputSizeLog2);
        log2Height = std::min(size->value[1], kMaxOutputSizeLog2);
    }
    width = 1u << log2Width;
    height = 1u << log2Height;
}

void FreeComputed(Handle& handle, ImageData& image)
{
    if (image.pixels && handle.context->release)
        handle.context->release(image.pixels);
    // The record is cleared so that the same pixels are not released a second time.
    image = ImageData{};
}

// Computes one output with its whole mip chain into a single block from the caller's allocator:
// level 0 from the sources, then each smaller level from the one before. The finished block takes
// the output's slot in `computed`.
int32_t ComputeOutput(Handle& handle, const Handle::Request& request)
{
    const LinkedOutput& output = handle.linked.outputs[request.output];
    uint32_t width = 0, height = 0;
    OutputSize(handle, output, width, height);
    const uint32_t fullChain = FullChainLength(width, height);
    const uint32_t levels = output.mipmapCount == 0 ? fullChain : std::min(output.mipmapCount, fullChain);
    size_t totalBytes = 0;
    // Levels lie one behind the other, largest first, without gaps. A 2 x 2 RGBA8 image with two
    // levels takes 16 + 4 bytes.
    for (uint32_t level = 0; level < levels; ++level)
        totalBytes += LevelByteCount(output.format, LevelSide(width, level), LevelSide(height, level));
    uint8_t* image = static_cast<uint8_t*>(handle.context->allocate(totalBytes, 16));
    if (!image)
        return kErrorAllocation;

    // RGBA8 levels are written in place; PVRTC ones are encoded from a plain copy of each level.
    const size_t pixelCount = size_t(width) * height;
    std::vector<uint8_t> scratch(output.format == kFormatRGBA8 ? 0 : pixelCount * 4);
    uint8_t* level = output.format == kFormatRGBA8 ? image : scratch.data();
    const auto sourceOf = [&](uint32_t uid) -> const LinkedSource* {
        for (const LinkedSource& source : handle.linked.sources)
            if (source.uid == uid)
                return &source;
        return nullptr;
    };
    // True when all four channels come from one source in their own order and no levels apply. The
    // source can then be computed straight into level 0.
    bool identity = !output.levelsOn;
    for (uint32_t c = 0; c < 4; ++c)
        identity = identity && output.channels[c].sourceUID == output.channels[0].sourceUID &&
                   output.channels[c].sourceChannel == c;
    if (const LinkedSource* only = sourceOf(output.channels[0].sourceUID); identity && only)
        ComputeSource(handle, *only, width, height, request.userData, level);
    else
    {
        std::map<uint32_t, std::vector<uint8_t>> sources;
        const uint8_t* channelSource[4];
        for (size_t c = 0; c < 4; ++c)
        {
            const uint32_t uid = output.channels[c].sourceUID;
            // A uid used by several channels is computed once, and an empty vector marks one not
            // yet seen. Map entries stay where they are as others are added, so the pointers kept
            // in channelSource hold.
            std::vector<uint8_t>& pixels = sources[uid];
            if (pixels.empty())
            {
                // Zero bytes stand for a source the block does not contain, so its channels come
                // out as 0.
                pixels.assign(pixelCount * 4, 0);
                if (const LinkedSource* source = sourceOf(uid))
                    ComputeSource(handle, *source, width, height, request.userData, pixels.data());
            }
            // Points at the wanted channel of the first pixel; steps of 4 then stay in that
            // channel.
            channelSource[c] = pixels.data() + output.channels[c].sourceChannel;
        }
        for (size_t c = 0; c < 4; ++c)
        {
            const ShuffleChannel& channel = output.channels[c];
            const float minimum = BitsToFloat(channel.levelMinimum), maximum = BitsToFloat(channel.levelMaximum);
            for (size_t i = 0; i < pixelCount; ++i)
            {
                const uint8_t value = channelSource[c][i * 4];
                // With a minimum of 0.25 and a maximum of 0.75, byte 0 becomes 64 and byte 255
                // becomes 191. A minimum above the maximum inverts the channel.
                level[i * 4 + c] =
                    output.levelsOn ? UnitToByte(minimum + (maximum - minimum) * (float(value) / 255.0f)) : value;
            }
        }
    }

    uint8_t* at = image;
    std::vector<uint8_t> next;
    for (uint32_t index = 0; index < levels; ++index)
    {
        const uint32_t levelWidth = LevelSide(width, index), levelHeight = LevelSide(height, index);
        const size_t levelBytes = LevelByteCount(output.format, levelWidth, levelHeight);
        // The level must be encoded before the swap below, as `level` then points at the next one.
        if (output.format == kFormatPVRTC4)
            EncodePVRTC4(level, levelWidth, levelHeight, at);
        if (index + 1 < levels)
        {
            // For RGBA8 the next level is written right behind this one in the image, and it then
            // serves as the source of the level after it.
            uint8_t* nextLevel = at + levelBytes;
            if (output.format != kFormatRGBA8)
            {
                next.resize(size_t(LevelSide(width, index + 1)) * LevelSide(height, index + 1) * 4);
                nextLevel = next.data();
            }
            DownsampleBox(level, levelWidth, levelHeight, nextLevel);
            if (output.format == kFormatRGBA8)
                level = nextLevel;
            else
            {
                // The two buffers trade places, so the old level's memory is used again for the
                // one to come. `level` has to be set anew because it still points at the storage
                // that has moved to `next`.
                scratch.swap(next);
                level = scratch.data();
            }
        }
        at += levelBytes;
    }
    // An earlier result the caller never fetched is released here, only once its successor is
    // complete.
    FreeComputed(handle, handle.computed[request.output]);
    handle.computed[request.output] = {image, uint16_t(width), uint16_t(height), uint8_t(output.format), 0,
                                       uint8_t(levels), 0};
    return kOk;
}
} // namespace

int32_t ContextInit(Context** context, void* userData, uint32_t apiVersion)
{
    if (!context)
        return kErrorInvalidArgument;
    if (apiVersion != kEngineApiVersion)
        return kErrorApiVersion;
    *context = new Context(userData);
    return kOk;
}

int32_t ContextSetCallback(Context* context, uint32_t slot, void* callback)
{
    if (!context)
        return kErrorInvalidArgument;
    // Each slot has its own function type, so the cast must match the slot; the pointer itself
    // does not say what it is. An unknown slot changes nothing.
    switch (slot)
    {
    case kCallbackOutputComputed:
        context->outputComputed = reinterpret_cast<OutputComputedCallback>(callback);
        return kOk;
    case kCallbackMemoryBudgetExceeded:
        context->budgetExceeded = reinterpret_cast<MemoryBudgetExceededCallback>(callback);
        return kOk;
    case kCallbackMalloc:
        context->allocate = reinterpret_cast<MallocCallback>(callback);
        return kOk;
    case kCallbackFree:
        context->release = reinterpret_cast<FreeCallback>(callback);
        return kOk;
    case kCallbackInputImage:
        context->inputImage = reinterpret_cast<InputImageCallback>(callback);
        return kOk;
    case kCallbackInputImageLock:
        context->inputImageLock = reinterpret_cast<InputImageLockCallback>(callback);
        return kOk;
    default:
        return kErrorInvalidArgument;
    }
}

const Counters& ContextGetCounters(const Context* context)
{
    return context->counters;
}

int32_t ContextRelease(Context* context)
{
    // exchange sets the flag and returns its old value in one step, so of two calls at once only
    // one drops the caller's reference.
    if (!context || context->released.exchange(true))
        return kErrorInvalidArgument;
    ReleaseContextReference(context);
    return kOk;
}

int32_t HandleInit(Handle** handle, Context* context, const uint8_t* data, size_t size)
{
    if (!handle || !context || !data)
        return kErrorInvalidArgument;
    // The linker's buffer meets this. A caller that stores the block must load it back to an
    // 8-byte boundary.
    if (reinterpret_cast<uintptr_t>(data) % 8 != 0)
        return kErrorMisaligned;
    // The block holds its own size, read from the header when the caller passes none.
    uint32_t stored = 0;
    // The magic and the size field take the first 8 bytes, so anything shorter cannot hold the
    // size read below.
    if (size != 0 && size < 8)
        return kErrorBadData;
    std::memcpy(&stored, data + 4, 4);
    // The block may be shorter than the buffer. Only the stored size is parsed, and bytes behind
    // it are ignored.
    if (size != 0 && stored > size)
        return kErrorBadData;
    // Freed by itself on a failed read. The context's reference is taken only after that, so a
    // refused block leaves the count as it was.
    std::unique_ptr<Handle> created(new Handle(context));
    if (!ReadLinked(data, stored, created->linked))
        return kErrorBadData;
    for (size_t i = 0; i < created->linked.inputs.size(); ++i)
        if (!created->linked.inputs[i].fixed)
            created->visibleInputs.push_back(uint32_t(i));
    created->imageValues.assign(created->linked.inputs.size(), nullptr);
    created->computed.assign(created->linked.outputs.size(), ImageData{});
    ++context->counters.handleInits;
    context->references.fetch_add(1);
    *handle = created.release();
    return kOk;
}

int32_t HandleGetInputDescription(Handle* handle, uint32_t index, InputDescription* description)
{
    if (!handle || !description)
        return kErrorInvalidArgument;
    if (index >= handle->visibleInputs.size())
        return kErrorInvalidArgument;
    // The caller's index counts only the inputs that are not fixed, so it is turned into an index
    // of the full list.
    const uint32_t at = handle->visibleInputs[index];
    const LinkedInput& input = handle->linked.inputs[at];
    description->identifier = input.identifier;
    description->kind = input.kind;
    // Points at the handle's own copy of the value, or is the image pointer last set, null at
    // first. The pointers to the value and the name last no longer than the handle.
    description->value = input.kind == kInputImage ? handle->imageValues[at] : input.value.data();
    description->name = input.name.c_str();
    return kOk;
}

int32_t HandlePushSetInput(Handle* handle, uint32_t flags, uint32_t index, uint32_t kind, const void* value,
                           size_t)
{
    if (!handle || (flags != 0 && flags != kPushHint))
        return kErrorInvalidArgument;
    if (index >= handle->visibleInputs.size())
        return kErrorInvalidArgument;
    const uint32_t at = handle->visibleInputs[index];
    LinkedInput& input = handle->linked.inputs[at];
    // Checked for hints too, so a hint with the wrong kind fails just as the real call would.
    if (kind != input.kind)
        return kErrorInputKind;
    // A hint only announces a change to come.
    if (flags == kPushHint)
        return kOk;
    // Only the pointer is kept, and null clears it. Values of the other kinds are copied, so the
    // caller may reuse that memory at once.
    if (kind == kInputImage)
        handle->imageValues[at] = value;
    else if (value)
    {
        // Float kinds start at 0, so the kind plus one is the number of words, and a plain integer
        // takes one. The number of bytes read follows from the kind alone; the caller's size
        // argument is not used.
        const uint32_t words = kind <= kInputFloat4 ? kind + 1 : kind == kInputInteger ? 1 : kind - 6;
        std::memcpy(input.value.data(), value, size_t(words) * 4);
    }
    else
        return kErrorInvalidArgument;
    return kOk;
}

int32_t HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                          size_t requestUserData)
{
    if (!handle || (count != 0 && !uids) || (flags != kPushOutputsFlags && flags != (kPushOutputsFlags | kPushHint)))
        return kErrorInvalidArgument;
    // Gathered apart so that one unknown uid refuses the whole call and leaves the queue as it
    // was. The same uid may appear twice and is then computed twice.
    std::vector<Handle::Request> requests;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto found = std::find_if(handle->linked.outputs.begin(), handle->linked.outputs.end(),
                                        [&](const LinkedOutput& output) { return output.uid == uids[i]; });
        if (found == handle->linked.outputs.end())
            return kErrorUnknownUID;
        requests.push_back({uint32_t(found - handle->linked.outputs.begin()), requestUserData});
    }
    // A hint checks the uids but queues nothing.
    if (flags == kPushOutputsFlags)
        handle->requests.insert(handle->requests.end(), requests.begin(), requests.end());
    return kOk;
}

int32_t HandleStart(Handle* handle)
{
    if (!handle)
        return kErrorInvalidArgument;
    Context& context = *handle->context;
    if (!context.allocate)
        return kErrorNoCallback;
    ++context.counters.starts;
    // Asks for less work while the working set is above a set budget, until the budget stops falling.
    while (context.budgetExceeded && handle->budget.bytes > 1 && handle->linked.workingSetBytes > handle->budget.bytes)
    {
        // Each round must lower the budget, so the loop ends at the latest when it reaches 1. With
        // a working set of 100 and a budget of 64, a callback that sets 32 is asked once more and,
        // if it leaves 32, no further.
        const uint64_t before = handle->budget.bytes;
        context.budgetExceeded(handle, &handle->budget);
        if (handle->budget.bytes >= before)
            break;
    }
    // The queue is taken over before any work, so outputs pushed from within a callback wait for
    // the next start and do not disturb this loop. A moved-from vector has no promised contents,
    // hence the clear.
    const std::vector<Handle::Request> requests = std::move(handle->requests);
    handle->requests.clear();
    for (const Handle::Request& request : requests)
    {
        if (const int32_t result = ComputeOutput(*handle, request); result != kOk)
            return result;
        ++context.counters.outputs;
        // Called once the image is in its slot, so the callback can fetch it with
        // HandleGetOutputs.
        if (context.outputComputed)
            context.outputComputed(handle, request.output, request.userData, context.userData);
    }
    return kOk;
}

int32_t HandleFlush(Handle* handle)
{
    if (!handle)
        return kErrorInvalidArgument;
    // Drops what is queued; images already computed stay until they are fetched or replaced.
    handle->requests.clear();
    return kOk;
}

int32_t HandleSetMemoryBudget(Handle* handle, const MemoryBudget* budget)
{
    if (!handle || !budget)
        return kErrorInvalidArgument;
    // A copy, which the budget callback may change during a start. A budget of 0 or 1 byte never
    // triggers that callback.
    handle->budget = *budget;
    ++handle->context->counters.budgetRecords;
    return kOk;
}

int32_t HandleGetOutputDescription(Handle* handle, uint32_t index, OutputDescription* description)
{
    if (!handle || !description || index >= handle->linked.outputs.size())
        return kErrorInvalidArgument;
    const LinkedOutput& output = handle->linked.outputs[index];
    *description = {output.uid, output.type, output.format, output.mipmapCount};
    return kOk;
}

uint32_t HandleGetOutputCount(const Handle* handle)
{
    return handle ? uint32_t(handle->linked.outputs.size()) : 0;
}

int32_t HandleGetOutputs(Handle* handle, uint32_t uid, ImageData* image)
{
    if (!handle || !image)
        return kErrorInvalidArgument;
    for (size_t i = 0; i < handle->linked.outputs.size(); ++i)
        if (handle->linked.outputs[i].uid == uid)
        {
            // Also the answer to a second fetch without a start in between, as the first one
            // emptied the slot.
            if (!handle->computed[i].pixels)
                return kErrorNotComputed;
            *image = handle->computed[i];
            // The pixels now belong to the caller, who must free them; clearing the slot keeps
            // HandleRelease from doing so too.
            handle->computed[i] = ImageData{};
            return kOk;
        }
    return kErrorUnknownUID;
}

int32_t HandleRelease(Handle* handle)
{
    if (!handle)
        return kErrorInvalidArgument;
    // Images never fetched go back through the context's free callback, so this must come before
    // the context's reference is dropped.
    for (ImageData& image : handle->computed)
        FreeComputed(*handle, image);
    // Read out before the handle is deleted. Dropping the reference may delete the context as
    // well, so it comes last.
    Context* context = handle->context;
    delete handle;
    ReleaseContextReference(context);
    return kOk;
}
} // namespace ProceduralMaterialKit

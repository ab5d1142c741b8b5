#include "Host/Metal/Metal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mtl
{

// The texture methods take 0 to mean compressed, so an uncompressed format added to the
// enumeration needs a case here, or its rows are stored as an opaque block.
uint32_t BytesPerPixel(PixelFormat format)
{
    switch (format)
    {
    case kPixelFormatA8Unorm:
    case kPixelFormatR8Unorm:
    case kPixelFormatR8Unorm_sRGB:
    case kPixelFormatStencil8: return 1;
    case kPixelFormatR16Unorm:
    case kPixelFormatR16Float:
    case kPixelFormatB5G6R5Unorm:
    case kPixelFormatA1BGR5Unorm:
    case kPixelFormatABGR4Unorm: return 2;
    case kPixelFormatR32Uint:
    case kPixelFormatR32Float:
    case kPixelFormatRG16Float:
    case kPixelFormatRGBA8Unorm:
    case kPixelFormatRGBA8Unorm_sRGB:
    case kPixelFormatBGRA8Unorm:
    case kPixelFormatBGRA8Unorm_sRGB:
    case kPixelFormatRGB10A2Unorm:
    case kPixelFormatRG11B10Float:
    case kPixelFormatDepth32Float: return 4;
    case kPixelFormatRG32Uint:
    case kPixelFormatRG32Float:
    case kPixelFormatRGBA16Float: return 8;
    case kPixelFormatRGBA32Uint:
    case kPixelFormatRGBA32Float: return 16;
    default: return 0;
    }
}

// Storage is made on first use and starts zeroed. Each level halves the size but never goes below
// 1: a width of 5 is 2 at level 1 and 1 at level 3. A compressed image stays empty here, as its
// size comes from the bytes written. The map keeps the returned reference valid when other images
// are added.
std::vector<uint8_t>& Texture::Image(uint32_t level, uint32_t slice)
{
    std::vector<uint8_t>& image = images[{level, slice}];
    const uint32_t pixel = BytesPerPixel(descriptor.pixelFormat);
    if (image.empty() && pixel != 0)
    {
        const size_t width = std::max(1u, descriptor.width >> level);
        const size_t height = std::max(1u, descriptor.height >> level);
        image.resize(width * height * pixel);
    }
    return image;
}

void Texture::ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes,
                            uint32_t bytesPerRow, uint32_t bytesPerImage)
{
    // Logged before any clipping, so a write that lands wholly outside the texture still shows in
    // the list.
    replaces.push_back({region, level, slice, bytesPerRow, bytesPerImage});
    const uint32_t pixel = BytesPerPixel(descriptor.pixelFormat);
    // The z origin selects the image in the same key as the slice: slice 0 with z 3 is stored
    // under slice 3.
    std::vector<uint8_t>& image = Image(level, slice + region.origin.z);
    const auto* source = static_cast<const uint8_t*>(bytes);
    if (pixel == 0)
    {
        // Compressed: the bytes as given, one image.
        const size_t length = bytesPerImage ? bytesPerImage : size_t(bytesPerRow) * region.size.height;
        // With a length of 0 the image keeps its earlier bytes instead of being emptied.
        if (length)
            image.assign(source, source + length);
        return;
    }
    const uint32_t width = std::max(1u, descriptor.width >> level);
    const uint32_t height = std::max(1u, descriptor.height >> level);
    for (uint32_t row = 0; row < region.size.height && region.origin.y + row < height; ++row)
    {
        // Must come before the subtraction below, which is unsigned and would wrap to a huge count
        // for an origin past the right edge.
        if (region.origin.x >= width)
            break;
        // Clips to the right edge: at width 8 and x 6, a region 4 wide writes 2 columns.
        const uint32_t columns = std::min(region.size.width, width - region.origin.x);
        // Stored rows are tightly packed, while source rows advance by the caller's bytesPerRow
        // even when clipped. At width 8 with 4-byte pixels, x 2 and y 1 land at byte (8 + 2) * 4 =
        // 40.
        std::memcpy(&image[(size_t(region.origin.y + row) * width + region.origin.x) * pixel],
                    source + size_t(row) * bytesPerRow, size_t(columns) * pixel);
    }
}

void Texture::GetBytes(void* destination, uint32_t bytesPerRow, const Region& region, uint32_t level) const
{
    // A read changes the log although the method is const, so reads of one texture need the same
    // exclusion between threads as writes.
    const_cast<Texture*>(this)->reads.push_back(region);
    const uint32_t pixel = BytesPerPixel(descriptor.pixelFormat);
    auto* target = static_cast<uint8_t*>(destination);
    // Looks the image up without Image(), so reading a level that was never written does not
    // allocate it.
    const auto found = images.find({level, 0});
    const uint32_t width = std::max(1u, descriptor.width >> level);
    const uint32_t height = std::max(1u, descriptor.height >> level);
    for (uint32_t row = 0; row < region.size.height; ++row)
    {
        uint8_t* line = target + size_t(row) * bytesPerRow;
        const size_t lineBytes = size_t(region.size.width) * pixel;
        // Zeroing the line first gives clipped columns and unwritten images their 0 bytes. Padding
        // between the line's pixels and bytesPerRow is not touched; for a compressed format
        // lineBytes is 0 and nothing is written.
        std::memset(line, 0, lineBytes);
        // Continues rather than stops, because the remaining lines of the destination must still
        // be zeroed.
        if (pixel == 0 || found == images.end() || region.origin.y + row >= height || region.origin.x >= width)
            continue;
        const uint32_t columns = std::min(region.size.width, width - region.origin.x);
        std::memcpy(line, &found->second[(size_t(region.origin.y + row) * width + region.origin.x) * pixel],
                    size_t(columns) * pixel);
    }
}

// Each successful call makes a new object, so two lookups of one name differ by pointer and must
// be compared by name.
FunctionRef Library::NewFunctionWithName(const std::string& name) const
{
    if (std::find(functionNames.begin(), functionNames.end(), name) == functionNames.end())
        return nullptr;
    auto function = std::make_shared<Function>();
    function->name = name;
    return function;
}

const char* SelectorName(Selector selector)
{
    // Without a default case, a compiler's switch warning can point out a selector added without a
    // name here.
    switch (selector)
    {
    case Selector::setRenderPipelineState: return "setRenderPipelineState:";
    case Selector::setDepthStencilState: return "setDepthStencilState:";
    case Selector::setStencilReferenceValue: return "setStencilReferenceValue:";
    case Selector::setCullMode: return "setCullMode:";
    case Selector::setFrontFacingWinding: return "setFrontFacingWinding:";
    case Selector::setDepthBias: return "setDepthBias:slopeScale:clamp:";
    case Selector::setTriangleFillMode: return "setTriangleFillMode:";
    case Selector::setViewport: return "setViewport:";
    case Selector::setScissorRect: return "setScissorRect:";
    case Selector::setVertexBuffer: return "setVertexBuffer:offset:atIndex:";
    case Selector::setFragmentBuffer: return "setFragmentBuffer:offset:atIndex:";
    case Selector::setVertexTexture: return "setVertexTexture:atIndex:";
    case Selector::setFragmentTexture: return "setFragmentTexture:atIndex:";
    case Selector::setVertexSamplerState: return "setVertexSamplerState:atIndex:";
    case Selector::setFragmentSamplerState: return "setFragmentSamplerState:atIndex:";
    case Selector::drawPrimitives: return "drawPrimitives:vertexStart:vertexCount:";
    case Selector::drawIndexedPrimitives:
        return "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:";
    case Selector::generateMipmapsForTexture: return "generateMipmapsForTexture:";
    case Selector::copyFromTexture:
        return "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:"
               "destinationLevel:destinationOrigin:";
    case Selector::endEncoding: return "endEncoding";
    }
    return "?";
}

void CommandEncoder::Grow(size_t words)
{
    // Doubling keeps repeated growth cheap, and the second term covers the request itself: an
    // empty record asked for 4 words gets 1028. Resizing may move the storage, so a pointer from
    // Append holds only until the next Append.
    m_Words.resize(std::max(m_Words.size() * 2, m_Used + words + 1024));
}

void CommandEncoder::Keep(std::shared_ptr<const void> object)
{
    // A ring of four addresses: the fifth object kept overwrites the first one's slot. Binding
    // that first object again adds a second reference to m_Retained, which only prolongs its life.
    // The address is read before the move on the next line empties the pointer.
    m_RecentlyRetained[m_NextRecent++ % m_RecentlyRetained.size()] = object.get();
    m_Retained.push_back(std::move(object));
}

std::vector<EncoderCall> CommandEncoder::Calls() const
{
    std::vector<EncoderCall> calls;
    // Stops at m_Used, as the storage beyond it is spare room and not calls.
    for (size_t at = 0; at < m_Used;)
    {
        // The low byte is the selector, and the next three count the values, reals and objects.
        // SetVertexBuffer has selector 9 with 2 values and 1 object, so its header is 0x01000209
        // and the call takes 4 words. The counts must fit EncoderCall: at most 6 values, 6 reals
        // and 2 objects.
        const uint64_t header = m_Words[at++];
        EncoderCall& call = calls.emplace_back();
        call.selector = Selector(header & 0xFF);
        for (size_t i = 0; i < ((header >> 8) & 0xFF); ++i)
            call.values[i] = int64_t(m_Words[at++]);
        // Reals were stored as their bit pattern, so they are copied back bit for bit; a numeric
        // conversion would give wrong values.
        for (size_t i = 0; i < ((header >> 16) & 0xFF); ++i)
            std::memcpy(&call.reals[i], &m_Words[at++], sizeof(double));
        EncodedObject* objects[2] = {&call.object, &call.secondObject};
        for (size_t i = 0; i < ((header >> 24) & 0xFF); ++i)
            objects[i]->address = reinterpret_cast<const void*>(uintptr_t(m_Words[at++]));
    }
    return calls;
}

std::vector<EncoderCall> CommandEncoder::CallsOf(Selector selector) const
{
    // Decodes the entire record before filtering, so the cost follows all calls made and not the
    // matches.
    std::vector<EncoderCall> calls = Calls();
    std::erase_if(calls, [selector](const EncoderCall& call) { return call.selector != selector; });
    return calls;
}

void RenderCommandEncoder::SetRenderPipelineState(const RenderPipelineStateRef& state)
{
    // The template counts are values, reals and objects, and the arguments must follow in that
    // order. Record asserts only the total, so swapped kinds would compile and decode wrongly. A
    // null state is recorded as address 0 and nothing is kept.
    Record<0, 0, 1>(Selector::setRenderPipelineState, Retain(state));
}

void RenderCommandEncoder::SetDepthStencilState(const DepthStencilStateRef& state)
{
    Record<0, 0, 1>(Selector::setDepthStencilState, Retain(state));
}

void RenderCommandEncoder::SetStencilReferenceValue(uint32_t value)
{
    Record<1>(Selector::setStencilReferenceValue, value);
}

void RenderCommandEncoder::SetCullMode(CullMode mode)
{
    Record<1>(Selector::setCullMode, mode);
}

void RenderCommandEncoder::SetFrontFacingWinding(Winding winding)
{
    Record<1>(Selector::setFrontFacingWinding, winding);
}

void RenderCommandEncoder::SetDepthBias(float bias, float slopeScale, float clamp)
{
    // Widening a float to double is exact, so the reals read back equal the floats given.
    Record<0, 3>(Selector::setDepthBias, double(bias), double(slopeScale), double(clamp));
}

void RenderCommandEncoder::SetTriangleFillMode(uint32_t mode)
{
    Record<1>(Selector::setTriangleFillMode, mode);
}

void RenderCommandEncoder::SetViewport(double x, double y, double width, double height, double znear, double zfar)
{
    // Fills all six places of EncoderCall's reals.
    Record<0, 6>(Selector::setViewport, x, y, width, height, znear, zfar);
}

void RenderCommandEncoder::SetScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    Record<4>(Selector::setScissorRect, x, y, width, height);
}

void RenderCommandEncoder::SetVertexTexture(const TextureRef& texture, uint32_t index)
{
    // The index goes before the texture, unlike in the selector's name, because values are packed
    // ahead of objects.
    Record<1, 0, 1>(Selector::setVertexTexture, index, Retain(texture));
}

void RenderCommandEncoder::SetFragmentTexture(const TextureRef& texture, uint32_t index)
{
    Record<1, 0, 1>(Selector::setFragmentTexture, index, Retain(texture));
}

void RenderCommandEncoder::SetVertexSamplerState(const SamplerStateRef& sampler, uint32_t index)
{
    Record<1, 0, 1>(Selector::setVertexSamplerState, index, Retain(sampler));
}

void RenderCommandEncoder::SetFragmentSamplerState(const SamplerStateRef& sampler, uint32_t index)
{
    Record<1, 0, 1>(Selector::setFragmentSamplerState, index, Retain(sampler));
}

void BlitCommandEncoder::GenerateMipmapsForTexture(const TextureRef& texture)
{
    Record<0, 0, 1>(Selector::generateMipmapsForTexture, Retain(texture));
}

void BlitCommandEncoder::CopyFromTexture(const TextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel,
                                         Origin sourceOrigin, Size sourceSize, const TextureRef& destination,
                                         uint32_t destinationSlice, uint32_t destinationLevel, Origin destinationOrigin)
{
    // The source side uses up the six integer places, so the destination's slice, level, x and y
    // travel as reals 0 to 3; a double holds every 32-bit integer exactly. The z origins and the
    // depth are not recorded.
    Record<6, 4, 2>(Selector::copyFromTexture, sourceSlice, sourceLevel, sourceOrigin.x, sourceOrigin.y,
                    sourceSize.width, sourceSize.height, double(destinationSlice), double(destinationLevel),
                    double(destinationOrigin.x), double(destinationOrigin.y), Retain(source), Retain(destination));
}

RenderCommandEncoderRef CommandBuffer::RenderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass)
{
    // The encoder copies the pass, so later changes to the caller's descriptor do not reach it,
    // and its attachment textures stay alive with it.
    auto encoder = std::make_shared<RenderCommandEncoder>(pass);
    m_RenderEncoders.push_back(encoder);
    return encoder;
}

BlitCommandEncoderRef CommandBuffer::NewBlitCommandEncoder()
{
    auto encoder = std::make_shared<BlitCommandEncoder>();
    m_BlitEncoders.push_back(encoder);
    return encoder;
}

void CommandBuffer::AddCompletedHandler(CompletedHandler handler)
{
    // The lock lets handlers be added while another thread completes the buffer. A handler added
    // after completion is stored and counted but never run, so add handlers first.
    std::lock_guard<std::mutex> lock(m_HandlerLock);
    m_Handlers.push_back(std::move(handler));
}

size_t CommandBuffer::HandlerCount() const
{
    std::lock_guard<std::mutex> lock(m_HandlerLock);
    return m_Handlers.size();
}

void CommandBuffer::WaitUntilCompleted()
{
    // Counts every wait, including one on a buffer already completed.
    ++m_Waits;
    Complete();
}

void CommandBuffer::Complete()
{
    std::vector<CompletedHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(m_HandlerLock);
        // The exchange lets exactly one caller go on to run the handlers. Done under the lock, it
        // places each added handler either in the copy below or after completion. IsCompleted is
        // therefore already true while handlers are still running.
        if (m_Completed.exchange(true, std::memory_order_acq_rel))
            return;
        // Copied, not moved, so HandlerCount still reports them afterwards.
        handlers = m_Handlers;
    }
    // Runs outside the lock: a handler that calls AddCompletedHandler or HandlerCount on this
    // buffer would otherwise deadlock on the non-recursive mutex.
    for (const CompletedHandler& handler : handlers)
        handler(*this);
}

CommandBufferRef CommandQueue::NewCommandBuffer()
{
    auto buffer = std::make_shared<CommandBuffer>();
    // The queue holds every buffer, with its encoders and their objects, until the list is cleared
    // or the queue goes.
    commandBuffers.push_back(buffer);
    return buffer;
}

TextureRef Device::NewTexture(const TextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0)
        return nullptr;
    // No pixel storage is allocated yet; Texture::Image makes it per level and slice when first
    // needed.
    auto texture = std::make_shared<Texture>();
    texture->descriptor = descriptor;
    m_Textures.push_back(texture);
    return texture;
}

CommandQueueRef Device::NewCommandQueue()
{
    auto queue = std::make_shared<CommandQueue>();
    // A plain pointer that does not keep the device alive, so it must not be used after the device
    // is gone.
    queue->device = this;
    return queue;
}

BufferRef Device::NewBufferWithBytes(const void* bytes, size_t length, uint32_t)
{
    // The buffer starts zeroed, so null bytes give a buffer of zeros with the full length. The
    // options are ignored.
    auto buffer = std::make_shared<Buffer>(length);
    if (bytes && length)
        std::memcpy(buffer->bytes.data(), bytes, length);
    m_Buffers.push_back(buffer);
    return buffer;
}

BufferRef Device::NewBufferWithLength(size_t length, uint32_t options)
{
    return NewBufferWithBytes(nullptr, length, options);
}

namespace
{
bool IsIdentifierChar(char c)
{
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The names of the functions the source declares with a stage qualifier: the qualifier, a
// return type, then the name before its parenthesis.
std::vector<std::string> StageFunctionNames(const std::string& source)
{
    std::vector<std::string> names;
    // One pass per qualifier, so names come out grouped vertex, fragment, kernel and not in source
    // order. The scan is purely textual and also looks inside comments.
    for (const char* qualifier : {"vertex", "fragment", "kernel"})
    {
        const std::string word = qualifier;
        for (size_t at = source.find(word); at != std::string::npos; at = source.find(word, at + word.size()))
        {
            // Both neighbours are checked so that the qualifier is a whole word: "vertex_id" and
            // "myvertex" do not count.
            const bool startsWord = at == 0 || !IsIdentifierChar(source[at - 1]);
            const size_t after = at + word.size();
            if (!startsWord || after >= source.size() || IsIdentifierChar(source[after]))
                continue;
            const size_t paren = source.find('(', after);
            if (paren == std::string::npos)
                continue;
            // Walks back from the parenthesis, first over spaces and then over the name: "vertex
            // VOut vsMain (" yields "vsMain". Both loops stop at after, so they cannot run into
            // the qualifier.
            size_t end = paren;
            while (end > after && std::isspace(static_cast<unsigned char>(source[end - 1])))
                --end;
            size_t begin = end;
            while (begin > after && IsIdentifierChar(source[begin - 1]))
                --begin;
            // A qualifier used as a plain word (no type and name before the parenthesis) names nothing.
            if (begin == end || source.find(';', after) < paren)
                continue;
            // Reached also when no semicolon follows at all, since npos is larger than any
            // position of a parenthesis.
            names.push_back(source.substr(begin, end - begin));
        }
    }
    return names;
}
} // namespace

LibraryRef Device::NewLibraryWithSource(const std::string& source, ErrorRef& error)
{
    // Cleared first so that an error left from an earlier call is not taken for this one's.
    error = nullptr;
    if (m_LibraryFailures > 0)
    {
        --m_LibraryFailures;
        error = std::make_shared<Error>(m_LibraryError);
        // A warning goes on to return a library along with the error, so callers must judge
        // success by the library and not by the error.
        if (!m_LibraryWarningOnly)
            return nullptr;
    }
    auto library = std::make_shared<Library>();
    library->functionNames = StageFunctionNames(source);
    return library;
}

void Device::FailNextLibraries(int32_t count, Error error, bool warningOnly)
{
    // A new call replaces the pending failures instead of adding to them; a count of 0 cancels
    // them.
    m_LibraryFailures = count;
    m_LibraryError = std::move(error);
    m_LibraryWarningOnly = warningOnly;
}

RenderPipelineStateRef Device::NewRenderPipelineState(const RenderPipelineDescriptor& descriptor, ErrorRef& error)
{
    // Counted before the failure check, so PipelineRequests can exceed the number of pipelines
    // made.
    ++m_PipelineRequests;
    error = nullptr;
    if (m_PipelineFailure)
    {
        // Hands out a copy and leaves the failure set, so every request fails until FailPipelines
        // is given an empty value.
        error = std::make_shared<Error>(*m_PipelineFailure);
        return nullptr;
    }
    auto state = std::make_shared<RenderPipelineState>();
    state->descriptor = descriptor;
    m_Pipelines.push_back(state);
    return state;
}

DepthStencilStateRef Device::NewDepthStencilState(const DepthStencilDescriptor& descriptor)
{
    // Equal descriptors still give separate states, each added to the list; nothing is shared or
    // looked up.
    auto state = std::make_shared<DepthStencilState>();
    state->descriptor = descriptor;
    m_DepthStencilStates.push_back(state);
    return state;
}

SamplerStateRef Device::NewSamplerState(const SamplerDescriptor& descriptor)
{
    auto state = std::make_shared<SamplerState>();
    state->descriptor = descriptor;
    m_SamplerStates.push_back(state);
    return state;
}

// Checks only the prefix, not whether such a class exists: "MTLAnything" is answered, while "MTL"
// alone is too short. Each answer is a new object, so compare by name.
ClassRef Bundle::ClassNamed(const std::string& name) const
{
    // The framework's classes all carry its prefix.
    if (name.size() <= 3 || name.compare(0, 3, "MTL") != 0)
        return nullptr;
    return std::make_shared<const Class>(Class{name});
}

DrawableRef Layer::NextDrawable()
{
    if (!m_Scripted.empty())
    {
        // Scripted frames are used up one per call, in the order queued, before normal drawables
        // resume.
        const ScriptedFrame frame = m_Scripted.front();
        m_Scripted.pop_front();
        if (frame == ScriptedFrame::noDrawable)
            return nullptr;
        // A drawable without a texture counts as handed out, while a frame without a drawable does
        // not.
        ++m_HandedOut;
        return std::make_shared<Drawable>();
    }
    ++m_HandedOut;
    auto drawable = std::make_shared<Drawable>();
    // Made directly and not through Device::NewTexture, so it is missing from the device's texture
    // list, and a drawable size of 0 still gives a texture.
    drawable->texture = std::make_shared<Texture>();
    drawable->texture->descriptor.pixelFormat = pixelFormat;
    drawable->texture->descriptor.width = drawableWidth;
    drawable->texture->descriptor.height = drawableHeight;
    return drawable;
}

} // namespace mtl

// One drawn frame of the animal wheel's table beside one drawn frame of the lobby, both from one
// player process on the hall's bundle and content as the build wrote them, against the demo's
// entry, hall and room servers, at 720 x 405 points at scale 2 on Mesa's llvmpipe:
// - DrawnLobbyFrame: frames of the lobby standing still after the guest's sign-in, the game
//   icons ready;
// - DrawnWheelTableFrame: frames of the wheel's table in betting, a chip on an area, reached by
//   taps from that lobby (the carousel, the room, the chairs).
// A frame's time is the shell's drawing of it: the engine's frame, its rendering and the present
// with its read-back. Every repetition of a row takes the frames of one child's road, which
// holds them in the lobby and then at the table; the other row takes the same child's.
//   taskset -c 6,7 kolvi_shell_benchmarks --benchmark_filter=Drawn --benchmark_repetitions=8
// - IdleLobbyProcessors: the processor time of the whole player (every thread, the rasteriser's
//   too) over the wall time while the lobby stands still after the sign-in, as the counter
//   "processors" (1 is one processor busy the whole time), and the share of those frames that
//   showed the same pixels as the frame before them as "unchanged" (compared outside the timing);
//   /0 draws every frame, /1 holds frames in which nothing was noted (SetFrameHolding, the
//   player's default), with the share of frames held as "held".
// - LobbyFrameOverRawGLESPeer: the same lobby's drawn frames beside its peer, one settled frame's
//   clears and draws (state, uniforms, textures, vertices, taken at draw time from the device's
//   entry points) drawn again by raw GLES calls in the same context and read back as the present
//   reads back; "ratio" is the frame's median over the peer's, "differing" the share of pixels
//   whose channels differ by more than 2 from the frame the player showed (the row fails above 1%).
//   The peer draws into the player's multisampled framebuffer and resolves it as the present does.
// - BaccaratDealtFrameOverRawGLESPeer: the baccarat table's drawn frames once its first demo round
//   dealt its cards and 80 chips were stacked on its 8 areas (the table's bundle alone, the road
//   of its goldens' run), beside the same peer of the last of them ("table_ms" over "peer_ms").
//   taskset -c 6,7 kolvi_shell_benchmarks --benchmark_filter=RawGLESPeer --benchmark_repetitions=3
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/BaccaratTableTestSupport.h"
#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/Benchmarks/DemoTableSeat.h"
#include "Classes/PlayerRunRound.h"
#include "Classes/TableBundleTestSupport.h"
#include "Content/Games/BaccaratTable.h"
#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "ScriptAPI/Application.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Classes/WheelRoadTestSupport.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"

// A settled frame's GL work, taken at draw time from the real device's own entry-point table (its
// clears and draws with the state, uniforms, textures and vertices each one used), then drawn
// again by raw GLES calls in the same context: the peer of the player's frame.
namespace framecapture
{
struct Attribute
{
    GLint enabled = 0, size = 0, type = 0, normalized = 0, stride = 0, integer = 0;
    GLintptr offset = 0;
};

struct Uniform
{
    bool matrix = false;
    GLsizei count = 0;
    std::vector<GLfloat> values;
};

constexpr int kUnits = 4, kAttributes = 8;

struct Call
{
    bool clear = false;
    GLbitfield clearMask = 0;
    GLfloat clearColor[4] = {};
    GLenum mode = 0, indexType = 0;
    GLsizei count = 0;
    GLint baseVertex = 0;
    GLint program = 0, framebuffer = 0, units[kUnits] = {}, viewport[4] = {}, scissorBox[4] = {};
    GLboolean blend = GL_FALSE, scissor = GL_FALSE, depth = GL_FALSE, cull = GL_FALSE;
    GLint blendSourceRGB = 0, blendDestinationRGB = 0, blendSourceAlpha = 0, blendDestinationAlpha = 0;
    GLint blendEquationRGB = 0, blendEquationAlpha = 0;
    // The tables' chips are meshes drawn with depth: its test, writes and faces.
    GLint depthFunction = GL_LESS, cullFace = GL_BACK, frontFace = GL_CCW;
    GLboolean depthWrites = GL_TRUE;
    std::map<GLint, Uniform> uniforms;
    Attribute attributes[kAttributes];
    std::vector<uint8_t> indices, vertices; // vertices rebased: the first index used reads byte 0
    GLint firstVertex = 0;
};

struct Capture
{
    GLWrapperGLES* wrapper = nullptr;
    GLFunctionsGLES driver; // the table as the device had it
    std::map<GLint, std::map<GLint, Uniform>> uniforms; // program -> location -> last value
    GLfloat clearColor[4] = {};
    bool takeCalls = false;
    std::vector<Call> calls;
};

Capture& Current()
{
    static Capture capture;
    return capture;
}

GLint IntegerNow(GLenum name)
{
    GLint value = 0;
    Current().driver.glGetIntegerv(name, &value);
    return value;
}

Call StateNow()
{
    const GLFunctionsGLES& gl = Current().driver;
    Call call;
    call.program = IntegerNow(GL_CURRENT_PROGRAM);
    call.framebuffer = IntegerNow(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLint active = IntegerNow(GL_ACTIVE_TEXTURE);
    for (int unit = 0; unit < kUnits; ++unit)
    {
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        call.units[unit] = IntegerNow(GL_TEXTURE_BINDING_2D);
    }
    gl.glActiveTexture(GLenum(active));
    gl.glGetIntegerv(GL_VIEWPORT, call.viewport);
    gl.glGetIntegerv(GL_SCISSOR_BOX, call.scissorBox);
    call.blend = gl.glIsEnabled(GL_BLEND);
    call.scissor = gl.glIsEnabled(GL_SCISSOR_TEST);
    call.depth = gl.glIsEnabled(GL_DEPTH_TEST);
    call.cull = gl.glIsEnabled(GL_CULL_FACE);
    call.blendSourceRGB = IntegerNow(GL_BLEND_SRC_RGB);
    call.blendDestinationRGB = IntegerNow(GL_BLEND_DST_RGB);
    call.blendSourceAlpha = IntegerNow(GL_BLEND_SRC_ALPHA);
    call.blendDestinationAlpha = IntegerNow(GL_BLEND_DST_ALPHA);
    call.blendEquationRGB = IntegerNow(GL_BLEND_EQUATION_RGB);
    call.blendEquationAlpha = IntegerNow(GL_BLEND_EQUATION_ALPHA);
    call.depthFunction = IntegerNow(GL_DEPTH_FUNC);
    call.cullFace = IntegerNow(GL_CULL_FACE_MODE);
    call.frontFace = IntegerNow(GL_FRONT_FACE);
    call.depthWrites = IntegerNow(GL_DEPTH_WRITEMASK) ? GL_TRUE : GL_FALSE;
    std::copy(std::begin(Current().clearColor), std::end(Current().clearColor), call.clearColor);
    return call;
}

// Copies `size` bytes at `offset` of the buffer bound to `target`.
std::vector<uint8_t> ReadBuffer(GLenum target, GLintptr offset, size_t size)
{
    const GLFunctionsGLES& gl = Current().driver;
    std::vector<uint8_t> bytes(size);
    if (size == 0)
        return bytes;
    const void* mapped = gl.glMapBufferRange(target, offset, GLsizeiptr(size), GL_MAP_READ_BIT);
    if (!mapped)
        return {};
    std::memcpy(bytes.data(), mapped, size);
    gl.glUnmapBuffer(target);
    return bytes;
}

void TakeDraw(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex)
{
    Capture& capture = Current();
    if (!capture.takeCalls)
        return;
    const GLFunctionsGLES& gl = capture.driver;
    Call call = StateNow();
    call.mode = mode;
    call.count = count;
    call.indexType = type;
    call.baseVertex = baseVertex;
    call.uniforms = capture.uniforms[call.program];
    const size_t indexSize = type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_SHORT ? 2 : 1;
    if (IntegerNow(GL_ELEMENT_ARRAY_BUFFER_BINDING) == 0 || count <= 0)
        return;
    call.indices = ReadBuffer(GL_ELEMENT_ARRAY_BUFFER, GLintptr(reinterpret_cast<uintptr_t>(indices)),
                              size_t(count) * indexSize);
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (GLsizei at = 0; at < GLsizei(call.indices.size() / indexSize); ++at)
    {
        uint32_t index = 0;
        std::memcpy(&index, call.indices.data() + size_t(at) * indexSize, indexSize);
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    if (lowest > highest)
        return;
    call.firstVertex = GLint(lowest) + baseVertex;
    const GLint arrayBuffer = IntegerNow(GL_ARRAY_BUFFER_BINDING);
    GLint stride = 0, vertexBuffer = 0;
    for (int slot = 0; slot < kAttributes; ++slot)
    {
        Attribute& attribute = call.attributes[slot];
        gl.glGetVertexAttribiv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribute.enabled);
        if (!attribute.enabled)
            continue;
        gl.glGetVertexAttribiv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute.size);
        gl.glGetVertexAttribiv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribute.type);
        gl.glGetVertexAttribiv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribute.normalized);
        gl.glGetVertexAttribiv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribute.stride);
        gl.glGetVertexAttribiv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_INTEGER, &attribute.integer);
        gl.glGetVertexAttribiv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vertexBuffer);
        void* pointer = nullptr;
        gl.glGetVertexAttribPointerv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        attribute.offset = GLintptr(reinterpret_cast<uintptr_t>(pointer));
        stride = attribute.stride;
    }
    // One interleaved stream (what the canvas and sprites send): its vertices from the first used.
    GLintptr lowestOffset = INTPTR_MAX;
    for (const Attribute& attribute : call.attributes)
        if (attribute.enabled)
            lowestOffset = std::min(lowestOffset, attribute.offset);
    if (stride <= 0 || vertexBuffer == 0 || lowestOffset == INTPTR_MAX)
        return;
    gl.glBindBuffer(GL_ARRAY_BUFFER, GLuint(vertexBuffer));
    call.vertices = ReadBuffer(GL_ARRAY_BUFFER, lowestOffset + GLintptr(call.firstVertex) * stride,
                               size_t(GLint(highest) + baseVertex - call.firstVertex + 1) * size_t(stride));
    gl.glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    for (Attribute& attribute : call.attributes)
        attribute.offset -= lowestOffset;
    capture.calls.push_back(std::move(call));
}

void CapturedClear(GLbitfield mask)
{
    if (Current().takeCalls)
    {
        Call call = StateNow();
        call.clear = true;
        call.clearMask = mask;
        Current().calls.push_back(std::move(call));
    }
    Current().driver.glClear(mask);
}

void CapturedClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    GLfloat* color = Current().clearColor;
    color[0] = red, color[1] = green, color[2] = blue, color[3] = alpha;
    Current().driver.glClearColor(red, green, blue, alpha);
}

void KeepUniform(GLint location, GLsizei count, const GLfloat* values, bool matrix)
{
    if (count <= 0 || count > 64 || !values)
        return;
    Uniform& uniform = Current().uniforms[IntegerNow(GL_CURRENT_PROGRAM)][location];
    uniform.matrix = matrix;
    uniform.count = count;
    uniform.values.assign(values, values + size_t(count) * (matrix ? 16 : 4));
}

void CapturedUniform4fv(GLint location, GLsizei count, const GLfloat* values)
{
    KeepUniform(location, count, values, false);
    Current().driver.glUniform4fv(location, count, values);
}

void CapturedUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
{
    KeepUniform(location, transpose ? 0 : count, values, true);
    Current().driver.glUniformMatrix4fv(location, count, transpose, values);
}

void CapturedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    TakeDraw(mode, count, type, indices, 0);
    Current().driver.glDrawElements(mode, count, type, indices);
}

void CapturedDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex)
{
    TakeDraw(mode, count, type, indices, baseVertex);
    Current().driver.glDrawElementsBaseVertex(mode, count, type, indices, baseVertex);
}

void CapturedDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // Not taken (the tables' frames draw none); counted so a frame that does is not called fair.
    if (Current().takeCalls)
        Current().calls.push_back(Call{});
    Current().driver.glDrawArrays(mode, first, count);
}

// Starts watching the device's calls (uniforms from now on, clears and draws once `Take`);
// false when the real device is not the GLES one.
bool Begin()
{
    auto* device = dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
    if (!device)
        return false;
    Capture& capture = Current();
    capture.wrapper = &device->GetGLWrapper();
    GLFunctionsGLES& gl = capture.wrapper->gl;
    capture.driver = gl;
    capture.calls.clear();
    capture.uniforms.clear();
    capture.takeCalls = false;
    gl.glClear = &CapturedClear;
    gl.glClearColor = &CapturedClearColor;
    gl.glUniform4fv = &CapturedUniform4fv;
    gl.glUniformMatrix4fv = &CapturedUniformMatrix4fv;
    gl.glDrawElements = &CapturedDrawElements;
    gl.glDrawElementsBaseVertex = &CapturedDrawElementsBaseVertex;
    gl.glDrawArrays = &CapturedDrawArrays;
    return true;
}

void Take()
{
    Current().calls.clear();
    Current().takeCalls = true;
}

// Gives the device its table back; the calls taken stay.
void End()
{
    Capture& capture = Current();
    if (!capture.wrapper)
        return;
    capture.wrapper->gl = capture.driver;
    capture.wrapper = nullptr;
    capture.takeCalls = false;
}

// Every taken call could be drawn again.
bool Complete()
{
    if (Current().calls.empty())
        return false;
    for (const Call& call : Current().calls)
        if (!call.clear && (call.vertices.empty() || call.indices.empty()))
            return false;
    return true;
}

// The taken frame drawn by raw GLES: its buffers are made once; Draw issues the clears and draws.
class Peer
{
public:
    explicit Peer(const GLFunctionsGLES& gl) : m_GL(gl)
    {
        for (const Call& call : Current().calls)
        {
            Buffers buffers;
            if (!call.clear)
            {
                m_GL.glGenVertexArrays(1, &buffers.array);
                m_GL.glBindVertexArray(buffers.array);
                m_GL.glGenBuffers(1, &buffers.vertices);
                m_GL.glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
                m_GL.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(call.vertices.size()), call.vertices.data(), GL_STATIC_DRAW);
                m_GL.glGenBuffers(1, &buffers.indices);
                m_GL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
                m_GL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(call.indices.size()), call.indices.data(), GL_STATIC_DRAW);
                for (int slot = 0; slot < kAttributes; ++slot)
                {
                    const Attribute& attribute = call.attributes[slot];
                    if (!attribute.enabled)
                        continue;
                    m_GL.glEnableVertexAttribArray(GLuint(slot));
                    const void* offset = reinterpret_cast<const void*>(uintptr_t(attribute.offset));
                    if (attribute.integer)
                        m_GL.glVertexAttribIPointer(GLuint(slot), attribute.size, GLenum(attribute.type), attribute.stride, offset);
                    else
                        m_GL.glVertexAttribPointer(GLuint(slot), attribute.size, GLenum(attribute.type),
                                                   GLboolean(attribute.normalized), attribute.stride, offset);
                }
                m_GL.glBindVertexArray(0);
            }
            m_Buffers.push_back(buffers);
        }
    }
    ~Peer()
    {
        for (const Buffers& buffers : m_Buffers)
        {
            m_GL.glDeleteBuffers(1, &buffers.vertices);
            m_GL.glDeleteBuffers(1, &buffers.indices);
            m_GL.glDeleteVertexArrays(1, &buffers.array);
        }
    }

    void Draw() const
    {
        const std::vector<Call>& calls = Current().calls;
        for (size_t at = 0; at < calls.size(); ++at)
        {
            const Call& call = calls[at];
            m_GL.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(call.framebuffer));
            m_GL.glViewport(call.viewport[0], call.viewport[1], call.viewport[2], call.viewport[3]);
            Toggle(GL_SCISSOR_TEST, call.scissor);
            m_GL.glScissor(call.scissorBox[0], call.scissorBox[1], call.scissorBox[2], call.scissorBox[3]);
            if (call.clear)
            {
                m_GL.glClearColor(call.clearColor[0], call.clearColor[1], call.clearColor[2], call.clearColor[3]);
                m_GL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                m_GL.glDepthMask(GL_TRUE);
                m_GL.glStencilMask(0xff);
                m_GL.glClear(call.clearMask);
                continue;
            }
            Toggle(GL_BLEND, call.blend);
            Toggle(GL_DEPTH_TEST, call.depth);
            Toggle(GL_CULL_FACE, call.cull);
            m_GL.glDepthFunc(GLenum(call.depthFunction));
            m_GL.glDepthMask(call.depthWrites);
            m_GL.glCullFace(GLenum(call.cullFace));
            m_GL.glFrontFace(GLenum(call.frontFace));
            m_GL.glBlendFuncSeparate(GLenum(call.blendSourceRGB), GLenum(call.blendDestinationRGB),
                                     GLenum(call.blendSourceAlpha), GLenum(call.blendDestinationAlpha));
            m_GL.glBlendEquationSeparate(GLenum(call.blendEquationRGB), GLenum(call.blendEquationAlpha));
            m_GL.glUseProgram(GLuint(call.program));
            for (const auto& [location, uniform] : call.uniforms)
                if (uniform.matrix)
                    m_GL.glUniformMatrix4fv(location, uniform.count, GL_FALSE, uniform.values.data());
                else
                    m_GL.glUniform4fv(location, uniform.count, uniform.values.data());
            for (int unit = 0; unit < kUnits; ++unit)
            {
                m_GL.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                m_GL.glBindTexture(GL_TEXTURE_2D, GLuint(call.units[unit]));
            }
            m_GL.glBindVertexArray(m_Buffers[at].array);
            m_GL.glDrawElements(call.mode, call.count, call.indexType, nullptr);
        }
        m_GL.glBindVertexArray(0);
    }

    // The frame's pixels, rows top first as the layer shows them: a multisampled frame is resolved
    // into `shown` first, as the present resolves it.
    std::vector<uint8_t> Read(GLuint shown, int32_t width, int32_t height) const
    {
        std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4), flipped(rows.size());
        const std::vector<Call>& calls = Current().calls;
        const GLuint drawn = calls.empty() ? 0 : GLuint(calls.back().framebuffer);
        m_GL.glBindFramebuffer(GL_FRAMEBUFFER, drawn);
        m_GL.glDisable(GL_SCISSOR_TEST);
        if (IntegerNow(GL_SAMPLES) > 1)
        {
            m_GL.glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn);
            m_GL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown);
            m_GL.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            m_GL.glBindFramebuffer(GL_FRAMEBUFFER, shown);
        }
        m_GL.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        m_GL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        const size_t row = size_t(width) * 4;
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(flipped.data() + size_t(y) * row, rows.data() + size_t(height - 1 - y) * row, row);
        return flipped;
    }

private:
    struct Buffers
    {
        GLuint array = 0, vertices = 0, indices = 0;
    };
    void Toggle(GLenum capability, GLboolean on) const
    {
        if (on)
            m_GL.glEnable(capability);
        else
            m_GL.glDisable(capability);
    }
    const GLFunctionsGLES& m_GL;
    std::vector<Buffers> m_Buffers;
};
} // namespace framecapture

namespace
{
using fingerroad::WheelRoad;

// The road holds this many frames in each place; the last of them are timed.
constexpr uint64_t kHeldFrames = 150;
constexpr int64_t kTimedFrames = 120;
constexpr uint64_t kRoadFrameLimit = 7000;

struct HeldFrames
{
    std::vector<std::vector<double>> lobby, table;
};

HeldFrames& Held()
{
    static HeldFrames held;
    return held;
}

// One child's road: the drawing seconds of its last timed frames in the lobby, then at the table;
// false when the road did not get there.
bool WalkTheRoad()
{
    TemporaryFolder folder("table-frame-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    const int32_t entryPort = hall.Port("entry");
    const std::string contentBase = content.Url("/");
    std::vector<double> lobby, table;
    WheelRoad road(kHeldFrames);
    const std::vector<double> frames = RunBundleInChild(
        KOLVI_HALL_BUNDLE_PATH,
        [&] {
            GameHall::ServerConfig::get_Instance().Port = entryPort;
            GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
        },
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            // The frame just drawn was drawn where the road held at its last step.
            if (road.Holding() == WheelRoad::Hold::Lobby)
                lobby.push_back(drawSeconds);
            else if (road.Holding() == WheelRoad::Hold::Table)
                table.push_back(drawSeconds);
            road.Frame(frame);
            if (!road.failure.empty())
                std::fprintf(stderr, "table frames: %s\n", road.failure.c_str());
            if (road.Holding() != WheelRoad::Hold::None || table.size() < size_t(kTimedFrames) ||
                lobby.size() < size_t(kTimedFrames))
                return false;
            measured.assign(lobby.end() - kTimedFrames, lobby.end());
            measured.insert(measured.end(), table.end() - kTimedFrames, table.end());
            return true;
        },
        kRoadFrameLimit);
    if (frames.size() != size_t(2 * kTimedFrames))
        return false;
    Held().lobby.emplace_back(frames.begin(), frames.begin() + kTimedFrames);
    Held().table.emplace_back(frames.begin() + kTimedFrames, frames.end());
    return true;
}

// One frame an iteration, from the oldest road the row has not taken yet.
void TimeHeldFrames(benchmark::State& state, std::vector<std::vector<double>> HeldFrames::*place)
{
    std::vector<std::vector<double>>& runs = Held().*place;
    if (runs.empty() && !WalkTheRoad())
    {
        state.SkipWithError("the road did not reach the wheel's table");
        return;
    }
    const std::vector<double> frames = runs.front();
    runs.erase(runs.begin());
    size_t next = 0;
    for (auto _ : state)
        state.SetIterationTime(frames[next++]);
}

void BM_DrawnLobbyFrame(benchmark::State& state)
{
    TimeHeldFrames(state, &HeldFrames::lobby);
}
BENCHMARK(BM_DrawnLobbyFrame)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

void BM_DrawnWheelTableFrame(benchmark::State& state)
{
    TimeHeldFrames(state, &HeldFrames::table);
}
BENCHMARK(BM_DrawnWheelTableFrame)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The frame the main display's layer showed last.
std::vector<uint8_t> ShownPixels()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const KolviDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    return surface && surface->layer ? surface->layer->GetPresentedImage().rgba : std::vector<uint8_t>{};
}

// The processor and wall seconds of the player over the lobby's held frames, the first of them
// left out to let the lobby settle, then the share of those frames that showed what the frame
// before them showed; empty when the road did not hold in the lobby.
std::vector<double> IdleInTheLobby(bool holding)
{
    constexpr uint64_t kSettleFrames = 30;
    TemporaryFolder folder("idle-lobby-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    const int32_t entryPort = hall.Port("entry");
    const std::string contentBase = content.Url("/");
    WheelRoad road(kHeldFrames + kSettleFrames);
    uint64_t held = 0, compared = 0, unchanged = 0, heldAtStart = 0;
    double processorStart = 0.0, excluded = 0.0;
    std::chrono::steady_clock::time_point wallStart;
    std::vector<uint8_t> shown;
    return RunBundleInChild(
        KOLVI_HALL_BUNDLE_PATH,
        [&] {
            GameHall::ServerConfig::get_Instance().Port = entryPort;
            GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
            SetFrameHolding(holding);
        },
        [&](uint64_t frame, double, double, std::vector<double>& measured) {
            const bool inLobby = road.Holding() == WheelRoad::Hold::Lobby;
            road.Frame(frame);
            if (!road.failure.empty())
                std::fprintf(stderr, "idle lobby: %s\n", road.failure.c_str());
            if (!inLobby)
                return false;
            if (++held == kSettleFrames)
            {
                processorStart = ProcessSeconds();
                wallStart = std::chrono::steady_clock::now();
                heldAtStart = GetPlayerLoopState().heldFrames;
            }
            if (held >= kSettleFrames)
            {
                // The comparison's own time is left out of both figures.
                const auto compareStart = std::chrono::steady_clock::now();
                const double compareProcessor = ProcessSeconds();
                std::vector<uint8_t> pixels = ShownPixels();
                if (held > kSettleFrames)
                {
                    ++compared;
                    unchanged += !pixels.empty() && pixels == shown ? 1 : 0;
                }
                shown.swap(pixels);
                excluded += std::chrono::duration<double>(std::chrono::steady_clock::now() - compareStart).count();
                processorStart += ProcessSeconds() - compareProcessor;
            }
            if (held <= kSettleFrames || road.Holding() == WheelRoad::Hold::Lobby)
                return false;
            measured = {ProcessSeconds() - processorStart,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() - excluded,
                        compared ? double(unchanged) / double(compared) : 0.0,
                        compared ? double(GetPlayerLoopState().heldFrames - heldAtStart) / double(compared) : 0.0};
            return true;
        },
        kRoadFrameLimit);
}

void BM_IdleLobbyProcessors(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::vector<double> seconds = IdleInTheLobby(state.range(0) != 0);
        if (seconds.size() != 4 || seconds[1] <= 0.0)
        {
            state.SkipWithError("the road did not hold in the lobby");
            return;
        }
        state.SetIterationTime(seconds[1]);
        state.counters["processors"] = seconds[0] / seconds[1];
        state.counters["unchanged"] = seconds[2];
        state.counters["held"] = seconds[3];
    }
}
BENCHMARK(BM_IdleLobbyProcessors)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One settled frame taken and drawn again by its peer: `Step` is called on each frame held in a
// place that stands still enough, counted from 1; the frame `at` is taken (uniforms watched from
// the frame before) with the image the player showed for it.
class TakenFramePeer
{
public:
    explicit TakenFramePeer(uint64_t at) : m_At(at) {}

    // False when the frame cannot be taken (the real device is not the GLES one).
    bool Step(uint64_t held)
    {
        if (held + 2 == m_At && !framecapture::Begin())
            return false;
        if (held + 1 == m_At)
            framecapture::Take();
        if (held == m_At)
        {
            framecapture::End();
            m_Shown = ShownImage();
        }
        return true;
    }

    // The peer's median seconds, the share of its pixels that differ by more than 2 in a channel
    // from the shown frame and the count of calls taken; empty when the frame was not taken whole.
    // KOLVI_<dumpName>_PEER_DUMP=prefix writes both frames as PPM and lists the calls taken.
    std::vector<double> DrawThePeer(const char* dumpName, uint64_t repetitions) const
    {
        const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        const KolviDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
        if (!framecapture::Complete() || !surface || m_Shown.rgba.empty())
        {
            std::fprintf(stderr, "peer: the frame was not taken whole (%zu calls, %zu pixels shown)\n",
                         framecapture::Current().calls.size(), m_Shown.rgba.size());
            return {};
        }
        const GLFunctionsGLES& gl = framecapture::Current().driver;
        const framecapture::Peer peer(gl);
        std::vector<double> peerFrames;
        std::vector<uint8_t> pixels;
        for (uint64_t at = 0; at < repetitions + 3; ++at)
        {
            const auto start = std::chrono::steady_clock::now();
            peer.Draw();
            pixels = peer.Read(GLuint(surface->targetFramebuffer ? surface->targetFramebuffer : surface->systemFramebuffer),
                               m_Shown.width, m_Shown.height);
            if (at >= 3)
                peerFrames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        size_t differing = 0;
        for (size_t pixel = 0; pixels.size() == m_Shown.rgba.size() && pixel < pixels.size() / 4; ++pixel)
            for (size_t channel = 0; channel < 4; ++channel)
                if (std::abs(int(pixels[pixel * 4 + channel]) - int(m_Shown.rgba[pixel * 4 + channel])) > 2)
                {
                    ++differing;
                    break;
                }
        const double share = pixels.size() == m_Shown.rgba.size() && !pixels.empty()
                                 ? double(differing) / double(pixels.size() / 4)
                                 : 1.0;
        if (const char* dump = std::getenv((std::string("KOLVI_") + dumpName + "_PEER_DUMP").c_str()))
        {
            for (int which = 0; which < 2; ++which)
            {
                FILE* file = std::fopen((std::string(dump) + (which ? "-peer.ppm" : "-player.ppm")).c_str(), "wb");
                if (!file)
                    break;
                std::fprintf(file, "P6 %d %d 255\n", m_Shown.width, m_Shown.height);
                const std::vector<uint8_t>& image = which ? pixels : m_Shown.rgba;
                for (size_t pixel = 0; pixel + 4 <= image.size(); pixel += 4)
                    std::fwrite(&image[pixel], 1, 3, file);
                std::fclose(file);
            }
            for (const framecapture::Call& call : framecapture::Current().calls)
                std::fprintf(stderr, "peer: %s count %d program %d texture %d blend %d fb %d vertices %zu uniforms %zu\n",
                             call.clear ? "clear" : "draw", call.count, call.program, call.units[0], int(call.blend),
                             call.framebuffer, call.vertices.size(), call.uniforms.size());
            std::fprintf(stderr, "peer: %.2f ms differing %.4f size %dx%d\n", Median(peerFrames) * 1e3, share,
                         m_Shown.width, m_Shown.height);
        }
        return {Median(peerFrames), share, double(framecapture::Current().calls.size())};
    }

private:
    static EAGLPresentedImage ShownImage()
    {
        const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        const KolviDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
        return surface && surface->layer ? surface->layer->GetPresentedImage() : EAGLPresentedImage{};
    }

    uint64_t m_At;
    EAGLPresentedImage m_Shown;
};

// A frame row's figures beside its peer's: "ratio" the frame's median over the peer's; the row
// fails when the peer did not draw the frame the player showed.
void ReportFrameOverPeer(benchmark::State& state, const std::vector<double>& seconds, const char* frameCounter)
{
    if (seconds.size() != 4 || seconds[1] <= 0.0)
    {
        state.SkipWithError("the frame was not taken");
        return;
    }
    state.SetIterationTime(seconds[0]);
    state.counters[frameCounter] = seconds[0] * 1e3;
    state.counters["peer_ms"] = seconds[1] * 1e3;
    state.counters["ratio"] = seconds[0] / seconds[1];
    state.counters["differing"] = seconds[2];
    state.counters["calls"] = seconds[3];
    if (seconds[2] > 0.01)
        state.SkipWithError("the peer did not draw the frame the player showed");
}

// The lobby frame's and its peer's median seconds, the share of differing pixels and the count of
// calls taken; empty when the road did not hold in the lobby or the frame could not be taken.
std::vector<double> LobbyFrameAndPeer()
{
    constexpr uint64_t kSettleFrames = 30, kTimed = 60;
    TemporaryFolder folder("lobby-peer-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    const int32_t entryPort = hall.Port("entry");
    const std::string contentBase = content.Url("/");
    WheelRoad road(kHeldFrames + kSettleFrames);
    uint64_t held = 0;
    std::vector<double> frames;
    TakenFramePeer taken(kSettleFrames - 1);
    return RunBundleInChild(
        KOLVI_HALL_BUNDLE_PATH,
        [&] {
            GameHall::ServerConfig::get_Instance().Port = entryPort;
            GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
        },
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            const bool inLobby = road.Holding() == WheelRoad::Hold::Lobby;
            road.Frame(frame);
            if (!road.failure.empty())
                std::fprintf(stderr, "lobby peer: %s\n", road.failure.c_str());
            if (!inLobby)
                return false;
            if (!taken.Step(++held))
                return true;
            if (held > kSettleFrames)
                frames.push_back(drawSeconds);
            if (frames.size() < kTimed)
                return false;
            measured = taken.DrawThePeer("LOBBY", kTimed);
            if (!measured.empty())
                measured.insert(measured.begin(), Median(frames));
            return true;
        },
        kRoadFrameLimit);
}

void BM_LobbyFrameOverRawGLESPeer(benchmark::State& state)
{
    for (auto _ : state)
        ReportFrameOverPeer(state, LobbyFrameAndPeer(), "lobby_ms");
}
BENCHMARK(BM_LobbyFrameOverRawGLESPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The baccarat table's first demo round reached as its goldens' run reaches it (the guest named,
// seated at table 0 chair 0 of the paced demo room, the table's entry scene loaded, both clocks
// stepping 1/60 s a frame), then 80 chips stacked on its 8 areas once the cards are dealt.
class BaccaratDealtRoad
{
public:
    static constexpr uint32_t kSeed = 20260105;
    static constexpr int32_t kAreas = 8, kChipsAnArea = 10;
    static constexpr int32_t kTable = 0, kChair = 0;

    explicit BaccaratDealtRoad(int32_t roomPort) : m_Seat({GamesContent::kBaccaratGameId, kTable, kChair, 180, kSeed}, roomPort, &NameTheGuest) {}

    // The frames the table has stood dealt with its chips stacked (0 before).
    uint64_t Frame(uint64_t frame)
    {
        if (!m_Seat.Frame(frame, failure))
            return 0;
        const Baccarat::BaccaratHud* hud = Baccarat::BaccaratHud::Current();
        const Baccarat::BaccaratTableState& state = Baccarat::BaccaratTableState::get_Instance();
        const bool dealt = hud && Baccarat::BaccaratTableView::Current() && !(hud->ResultView && hud->ResultView->get_activeSelf()) &&
                           !state.BettingOpen && state.CardsDealt >= kCardsBeforeChips;
        if (!dealt)
        {
            if (m_Stacked)
                failure = "the round left its dealt cards after " + std::to_string(m_Stacked) + " frames";
            return 0;
        }
        if (m_Stacked == 0)
        {
            Baccarat::BaccaratChipTable* chips = Baccarat::BaccaratChipTable::Current();
            if (!chips || chips->Areas->Count() < kAreas)
            {
                failure = "the table has no chip table of 8 areas";
                return 0;
            }
            for (int32_t area = 0; area < kAreas; ++area)
                for (int32_t chip = 0; chip < kChipsAnArea; ++chip)
                    chips->AddChipForBet(area, 1000);
        }
        return ++m_Stacked;
    }

    std::string failure;

private:
    // The table counts a deal to each side (the demo round's four cards): the chips come after both.
    static constexpr int32_t kCardsBeforeChips = 2;
    DemoTableSeat m_Seat;
    uint64_t m_Stacked = 0;
};

// The dealt baccarat frame's and its peer's median seconds, the share of differing pixels and the
// count of calls taken; empty when the road did not reach the dealt table or the frame could not
// be taken.
std::vector<double> BaccaratDealtFrameAndPeer()
{
    // All of them fit between the second side's cards and the result.
    constexpr uint64_t kSettleFrames = 10, kTimed = 40;
    TemporaryFolder folder("baccarat-peer-bundle");
    const std::string bundle = folder.Path() + "/Bundle";
    if (const std::string error = WriteTableBundle<GamesContent::kBaccaratGameId>(bundle); !error.empty())
    {
        std::fprintf(stderr, "baccarat peer: %s\n", error.c_str());
        return {};
    }
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScript());
    BaccaratDealtRoad road(demo.Port("room"));
    std::vector<double> frames;
    // The timed frames come first: the frame taken is the last of them, before the result shows.
    TakenFramePeer taken(kSettleFrames + kTimed);
    return RunBundleInChild(
        bundle.c_str(), [] {},
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            // The chips come at a step, so the frame drawn is the `held`th drawn with them.
            const uint64_t stacked = road.Frame(frame);
            if (RoadFailed("baccarat peer", road.failure))
                return true;
            const uint64_t held = stacked > 0 ? stacked - 1 : 0;
            if (held == 0)
                return false;
            if (!taken.Step(held))
                return true;
            if (held > kSettleFrames)
                frames.push_back(drawSeconds);
            if (frames.size() < kTimed)
                return false;
            measured = taken.DrawThePeer("BACCARAT", kTimed);
            if (!measured.empty())
                measured.insert(measured.begin(), Median(frames));
            return true;
        },
        kRoadFrameLimit);
}

void BM_BaccaratDealtFrameOverRawGLESPeer(benchmark::State& state)
{
    for (auto _ : state)
        ReportFrameOverPeer(state, BaccaratDealtFrameAndPeer(), "table_ms");
}
BENCHMARK(BM_BaccaratDealtFrameOverRawGLESPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

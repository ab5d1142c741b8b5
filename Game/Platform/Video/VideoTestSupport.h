#pragma once
// What the video plugin's tests share: clips encoded with libtheora's encoder into an Ogg file
// (a white top image row over black), an OpenGL ES context on the process's EGL display, the
// read-back of an alpha texture (drawn into a colour framebuffer) and a frame pump that plays a
// player as the engine's frames do.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Game/Platform/Video/OggVideoPlugin.h"
#include "Game/Platform/Video/PlaybackState.h"
#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"

// liboggz 1.1.1 drops the packets it buffered for a page without freeing them when a read is
// stopped in the middle of that page (a close, a seek or the end of the header read): a few
// hundred bytes a time, inside the library. The leak checker is told to leave those alone.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:liboggz.so\n";
}

namespace VideoTest {

inline constexpr uint8_t kWhite = 235;
inline constexpr uint8_t kBlack = 16;
// The chroma planes: their top row apart (each plane its own value), the rest neutral.
inline constexpr uint8_t kTopCb = 64;
inline constexpr uint8_t kTopCr = 192;
inline constexpr uint8_t kNeutralChroma = 128;

// A path in the test temporary folder named after this process, so that test runs on one
// machine at once do not write each other's clips.
inline std::string TemporaryClipPath(const std::string& name)
{
    return testing::TempDir() + "kolvi_" + name + "_" + std::to_string(getpid()) + ".ogv";
}

// Writes a 4:2:0 clip: `frames` frames at `fps`, a key frame every `keyFrameEvery` frames; the
// top image row is white, the rest black (the chroma planes' top rows kTopCb and kTopCr, the
// rest neutral), or with `textured` a pattern that moves every frame
// (work for the decoder). False when the encoder refuses.
inline bool EncodeClip(const std::string& path, uint32_t width, uint32_t height, int32_t frames, uint32_t fps,
                       int32_t keyFrameEvery = 5, bool textured = false)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = (width + 15) & ~15u;
    info.frame_height = (height + 15) & ~15u;
    info.pic_width = width;
    info.pic_height = height;
    info.fps_numerator = fps;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = 48;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder)
        return false;
    int frequency = keyFrameEvery;
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &frequency, sizeof(frequency));
    FILE* file = std::fopen(path.c_str(), "wb");
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4b6f6c76);
    ogg_page page;
    const auto writePage = [&] { std::fwrite(page.header, 1, size_t(page.header_len), file),
                                 std::fwrite(page.body, 1, size_t(page.body_len), file); };
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            while (ogg_stream_flush(&stream, &page))
                writePage();
        first = false;
    }
    while (ogg_stream_flush(&stream, &page))
        writePage();
    th_comment_clear(&comment);

    const uint32_t frameWidth = (width + 15) & ~15u;
    const uint32_t frameHeight = (height + 15) & ~15u;
    std::vector<uint8_t> luma(size_t(frameWidth) * frameHeight, kBlack);
    std::fill_n(luma.begin(), frameWidth, kWhite);
    std::vector<uint8_t> cb(size_t(frameWidth / 2) * (frameHeight / 2), kNeutralChroma);
    std::vector<uint8_t> cr(cb);
    std::fill_n(cb.begin(), frameWidth / 2, kTopCb);
    std::fill_n(cr.begin(), frameWidth / 2, kTopCr);
    th_ycbcr_buffer planes = {{int(frameWidth), int(frameHeight), int(frameWidth), luma.data()},
                              {int(frameWidth / 2), int(frameHeight / 2), int(frameWidth / 2), cb.data()},
                              {int(frameWidth / 2), int(frameHeight / 2), int(frameWidth / 2), cr.data()}};
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        for (uint32_t y = 1; textured && y < frameHeight; ++y)
            for (uint32_t x = 0; x < frameWidth; ++x)
                luma[size_t(y) * frameWidth + x] = uint8_t((x * 3 + y * 5 + uint32_t(frame) * 7 + (x * y) % 17) & 255);
        if (th_encode_ycbcr_in(encoder, planes) != 0)
            break;
        while (th_encode_packetout(encoder, frame == frames - 1, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page))
            writePage();
    }
    while (ogg_stream_flush(&stream, &page))
        writePage();
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    std::fclose(file);
    return true;
}

// An OpenGL ES 2 context made current on this thread. Kept to the process end (MakeCurrentGLES):
// terminating the display unloads the driver, whose remaining blocks then read as leaks.
class GLESContext
{
public:
    GLESContext() : m_Display(SharedEGLDisplay::Acquire())
    {
        if (m_Display.IsValid())
            m_Handles = CreateEGLContext(m_Display, 2, nullptr);
        m_Current = m_Handles.context && MakeEGLContextCurrent(m_Display, m_Handles);
    }
    ~GLESContext()
    {
        if (!m_Handles.context)
            return;
        MakeEGLContextCurrent(m_Display, {});
        DestroyEGLContext(m_Display, m_Handles);
    }
    bool IsCurrent() const { return m_Current; }

private:
    SharedEGLDisplay m_Display;
    EGLContextHandles m_Handles;
    bool m_Current = false;
};

inline bool MakeCurrentGLES()
{
    static GLESContext* const context = new GLESContext;
    return context->IsCurrent();
}

// The alpha values of a texture, row 0 first, drawn texel for texel into a colour framebuffer.
inline std::vector<uint8_t> ReadAlphaTexture(GLuint texture, int32_t width, int32_t height)
{
    const char* vertexText = "attribute vec2 p; varying vec2 uv; void main() { uv = (p + 1.0) * 0.5; "
                             "gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fragmentText = "precision mediump float; varying vec2 uv; uniform sampler2D t; "
                               "void main() { gl_FragColor = vec4(texture2D(t, uv).a); }";
    const auto compile = [](GLenum kind, const char* text) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexText));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentText));
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, width, height);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteProgram(program);
    std::vector<uint8_t> alpha(size_t(width) * height);
    for (size_t index = 0; index < alpha.size(); ++index)
        alpha[index] = rgba[index * 4];
    return alpha;
}

inline constexpr std::chrono::milliseconds kGenerousLimit{10000};

// One engine frame: the target moves to `seconds`, render event 7 uploads the paused frame and
// wakes the decoder, and the frame ends once the decoder paused again (or ended).
inline void PlayFrame(OggVideo::PlaybackState* player, double seconds)
{
    OggPlayerSetTargetTime(player, seconds);
    OggPluginRenderEvent(kOggUploadEvent);
    ASSERT_TRUE(player->WaitForDecodePause(kGenerousLimit));
}

} // namespace VideoTest

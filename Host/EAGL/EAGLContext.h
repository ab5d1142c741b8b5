#pragma once
// OpenGL ES rendering contexts as the shell uses them: a context is created for an API level
// and optionally in the sharegroup of another context (textures, buffers, renderbuffers and
// programs made in one are visible in every context of the group); a context is made current
// per thread; the bound renderbuffer of the current context takes its storage from a layer and
// is presented to that layer. Built on EGL contexts over one shared, headless EGL display.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"

class EAGLLayer;
class EAGLContext;

enum EAGLRenderingAPI : int32_t
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// The contexts that share their objects. Renderbuffer names belong to the group, so the group
// also knows which layer each renderbuffer's storage came from.
class EAGLSharegroup
{
public:
    EAGLSharegroup() = default;
    EAGLSharegroup(const EAGLSharegroup&) = delete;
    EAGLSharegroup& operator=(const EAGLSharegroup&) = delete;

private:
    friend class EAGLContext;

    struct LayerStorage
    {
        uint32_t renderbuffer;
        std::weak_ptr<EAGLLayer> layer;
    };

    // The EGL context a new member shares with: any living member's.
    void* AnyMemberContext() const;
    void AddMember(EAGLContext* context);
    void RemoveMember(EAGLContext* context);
    void LinkLayer(uint32_t renderbuffer, const std::shared_ptr<EAGLLayer>& layer);
    void UnlinkRenderbuffer(uint32_t renderbuffer);
    std::shared_ptr<EAGLLayer> LayerOf(uint32_t renderbuffer) const;

    // Members are created and destroyed on any thread; the lock also spans a member's creation so
    // that the context it shares with cannot go meanwhile.
    mutable std::recursive_mutex m_Mutex;
    std::vector<EAGLContext*> m_Members;
    std::vector<LayerStorage> m_LayerStorages;
};

// A raw context pointer handed through the shell's C functions leads back to its owner
// (shared_from_this).
class EAGLContext : public std::enable_shared_from_this<EAGLContext>
{
public:
    // A context for the API level, in the given sharegroup or in a new one. Null when the level
    // cannot be had (no OpenGL ES 3 on this driver: the caller then asks for level 2).
    static std::shared_ptr<EAGLContext> Create(EAGLRenderingAPI api,
                                               std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI GetAPI() const { return m_API; }
    const std::shared_ptr<EAGLSharegroup>& GetSharegroup() const { return m_Sharegroup; }

    // Makes the context current on the calling thread (null: no context); the thread keeps a
    // reference to its current context. False, with the previous context still current, when
    // the context is current on another thread.
    static bool SetCurrentContext(const std::shared_ptr<EAGLContext>& context);
    static std::shared_ptr<EAGLContext> CurrentContext();

    // Gives the renderbuffer bound to target (GL_RENDERBUFFER) storage of the layer's pixel size
    // and colour format, and links it to the layer for presenting; a null layer detaches the
    // storage (the renderbuffer keeps no pixels and presents nowhere). The context must be
    // current on this thread. False when it is not, when the layer's size exceeds the largest
    // renderbuffer or its colour format is not renderable on this API level.
    bool RenderbufferStorageFromDrawable(uint32_t target, const std::shared_ptr<EAGLLayer>& layer);
    // The largest renderbuffer side this context's device makes; 0 when the context cannot be made
    // current on this thread.
    int32_t GetMaxRenderbufferSize();
    // Presents the renderbuffer bound to target: its pixels become the linked layer's presented
    // image. False when this context is not current, nothing is bound or the bound renderbuffer
    // has no layer storage.
    bool PresentRenderbuffer(uint32_t target);

private:
    friend class EAGLSharegroup;
    EAGLContext(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup, SharedEGLDisplay display);
    bool IsCurrentOnThisThread() const;
    uint32_t BoundRenderbuffer(uint32_t target) const;

    EAGLRenderingAPI m_API;
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    SharedEGLDisplay m_Display;
    EGLContextHandles m_Handles;
    // Whether the driver can pack the rows of a read-back top first; asked at the first present,
    // when the context is current.
    std::optional<bool> m_PacksRowsReversed;
};

#include "engine/render/gles/gles_backend.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/render/gles/gles_objects.h"

namespace torvane {
namespace {

// A T for each asset that has been drawn, until the asset is gone.
template <class T>
class Copies {
public:
    template <class... Args>
    T& Of(const Object& asset, Args&&... args) {
        return entries.try_emplace(asset.GetInstanceID(), asset.Id(), std::forward<Args>(args)...).first->second.copy;
    }

    void Sweep() {
        std::erase_if(entries, [](const auto& entry) { return !Object::Find(entry.second.asset); });
    }

private:
    struct Entry {
        template <class... Args>
        explicit Entry(ObjectId asset, Args&&... args) : asset(asset), copy(std::forward<Args>(args)...) {}

        ObjectId asset;
        T copy;
    };
    std::unordered_map<int, Entry> entries;
};

Vector4 ClipEdges(const std::optional<Rect>& clip) {
    constexpr float Far = std::numeric_limits<float>::max();
    return clip ? Vector4(clip->Min(), clip->Max()) : Vector4(-Far, -Far, Far, Far);
}

class GlesBackend final : public GraphicsBackend {
public:
    explicit GlesBackend(std::shared_ptr<GlesSurface> surface) : surface(std::move(surface)) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glDisable(GL_DITHER);
    }

    void BeginFrame(int width, int height) override {
        targets.Sweep();
        textures.Sweep();
        meshes.Sweep();
        programs.Sweep();
        if (!screen || screen->Width() != width || screen->Height() != height) screen.emplace(width, height, true, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, screen->Framebuffer());
        Clear(Color::Black(), true);
    }

    void BeginPass(const RenderPass& next) override {
        pass = next;
        target = pass.target ? &TargetOf(*pass.target) : &*screen;
        glBindFramebuffer(GL_FRAMEBUFFER, target->Framebuffer());
        const glm::ivec4 area(pass.viewport.Min(), pass.viewport.Size());
        glViewport(area.x, area.y, area.z, area.w);
        glScissor(area.x, area.y, area.z, area.w);
        glEnable(GL_SCISSOR_TEST);
        Clear(pass.clearColor, pass.clearDepth);
        glDisable(GL_SCISSOR_TEST);
        (pass.testDepth ? glEnable : glDisable)(GL_DEPTH_TEST);
    }

    void Draw(const DrawCall& call, const Mesh::Changes& changes) override {
        meshes.Of(*call.mesh).Bind(*call.mesh, changes);
        const Shader& shader = *call.material->GetShader();
        GlProgram& program = programs.Of(shader, shader);
        program.Use(*call.material, pass.view * call.model, pass.projection, ClipEdges(call.clip));
        for (const auto& property : program.Textures()) {
            const bool replaced = call.texture && property.name == Material::MainTex;
            Texture* texture = replaced ? call.texture : call.material->GetTexture(property.name).get();
            // No texture can be read while it is drawn into.
            if (!IsAlive(texture) || texture == pass.target) texture = Texture2D::White().get();
            glActiveTexture(GL_TEXTURE0 + property.unit);
            textures.Of(*texture).Bind(*texture);
        }
        glDepthMask(shader.IsOpaque());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(call.firstIndex * sizeof(uint32_t)));
    }

    void EndPass() override { target->Resolve(); }

    void Present() override {
        const Rect area = surface->ScreenArea();
        if (!screen) return;
        if (area.width <= 0 || area.height <= 0) return Pace();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen->Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        Clear(Color::Black(), false);
        const glm::ivec4 edges(area.Min(), area.Max());
        glBlitFramebuffer(0, 0, screen->Width(), screen->Height(), edges.x, edges.y, edges.z, edges.w,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        surface->Swap();
        Pace();
    }

    void ReadScreen(int x, int y, Picture& picture) override {
        if (!screen) return;
        const int64_t left = std::max(x, 0);
        const int64_t bottom = std::max(y, 0);
        const int64_t width = std::min<int64_t>(int64_t{x} + picture.Width(), screen->Width()) - left;
        const int64_t height = std::min<int64_t>(int64_t{y} + picture.Height(), screen->Height()) - bottom;
        if (width <= 0 || height <= 0) return;

        Picture inside(width, height);
        const auto pixels = inside.Pixels();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen->Framebuffer());
        glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (Color32 *pixel = pixels.data(), *end = pixel + pixels.size(); pixel != end; ++pixel) pixel->a = 255;
        picture.Paste(inside, left - x, bottom - y);
    }

private:
    static void Clear(const std::optional<Color>& color, bool depth) {
        if (color) glClearColor(color->r * color->a, color->g * color->a, color->b * color->a, color->a);
        glDepthMask(GL_TRUE);
        glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    }

    // Nothing but a swap makes a driver finish a frame, and a software one keeps queueing frames, with all their
    // commands, until something needs their pixels: without a window it would draw thousands of them at the next
    // change of a texture. So a frame is drawn at most while the one before it is finished.
    void Pace() {
        GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (lastFrame) glClientWaitSync(lastFrame.get(), GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        lastFrame.reset(drawn);
        glFlush();
    }

    GlTarget& TargetOf(RenderTexture& texture) {
        GlTexture& copy = textures.Of(texture);
        copy.Bind(texture);
        return targets.Of(texture, texture.Width(), texture.Height(), texture.Depth() > 0, texture.AntiAliasing(),
                          copy.Name());
    }

    std::shared_ptr<GlesSurface> surface;  // first, so that the context outlives its objects
    Copies<GlProgram> programs;
    Copies<GlMesh> meshes;
    Copies<GlTexture> textures;
    Copies<GlTarget> targets;
    std::optional<GlTarget> screen;
    RenderPass pass;
    GlTarget* target = nullptr;
    std::unique_ptr<__GLsync, decltype(&glDeleteSync)> lastFrame{nullptr, glDeleteSync};
};

}  // namespace

std::unique_ptr<GraphicsBackend> MakeGlesBackend(std::shared_ptr<GlesSurface> surface) {
    return std::make_unique<GlesBackend>(std::move(surface));
}

}  // namespace torvane

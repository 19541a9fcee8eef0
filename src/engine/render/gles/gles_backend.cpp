#include "engine/render/gles/gles_backend.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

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
        clippingPrograms.Sweep();
        const Rect area = surface->ScreenArea();
        direct = surface->KeepsItsFrames() && area == Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
        if (direct) {
            screen.reset();
        } else if (!screen || screen->Width() != width || screen->Height() != height) {
            screen.emplace(width, height, true, 1);
        }
        size = {width, height};
        drawn = {};
        // Cleared at its first use, so that a camera that clears the whole screen makes this clear its own.
        owedColor = Color::Black();
        owedDepth = true;
        depthWritten = false;
        hasFrame = true;
    }

    void BeginPass(const RenderPass& next) override {
        pass = next;
        target = pass.target ? &TargetOf(*pass.target) : nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, PassFramebuffer());
        const glm::ivec4 area(pass.viewport.Min(), pass.viewport.Size());
        glViewport(area.x, area.y, area.z, area.w);
        // What was not drawn on since it was cleared needs no clearing again.
        if (!target && area == glm::ivec4(0, 0, size)) {
            if (pass.clearColor) owedColor = pass.clearColor;
            if (pass.clearDepth && depthWritten) {
                depthWritten = false;
                owedDepth = true;
            }
        } else {
            // A depth clear still owed covers this viewport too.
            if (!target) PayOwedClear(false);
            const bool ownDepth = pass.clearDepth && (target || depthWritten);
            if (pass.clearColor || ownDepth) {
                glBindFramebuffer(GL_FRAMEBUFFER, PassFramebuffer());
                glScissor(area.x, area.y, area.z, area.w);
                glEnable(GL_SCISSOR_TEST);
                Clear(pass.clearColor, ownDepth);
                glDisable(GL_SCISSOR_TEST);
                if (!target) drawn.partialClears += 1;
            }
        }
        TestDepth(pass.testDepth);
    }

    void Draw(const DrawCall& call, const Mesh::Changes& changes) override {
        const Shader& shader = *call.material->GetShader();
        // Against a depth buffer that nothing was drawn into since it was cleared, a test that writes nothing passes
        // every fragment, and a software renderer would still make it for each. So the screen's depth is cleared
        // only for the first draw that writes it, and a frame without one never clears it.
        const bool writes = pass.testDepth && shader.IsOpaque();
        const bool tests = pass.testDepth && (target || depthWritten || writes);
        if (!target) PayOwedClear(writes);
        GlMesh& mesh = meshes.Of(*call.mesh);
        mesh.Bind(*call.mesh, changes);
        GlProgram& program = (call.clip ? clippingPrograms : programs).Of(shader, shader, call.clip.has_value());
        program.Use(*call.material, pass.view * call.model, pass.projection, ClipEdges(call.clip));
        bool opaqueTexture = false;
        for (const auto& property : program.Textures()) {
            const bool main = property.name == Material::MainTex;
            Texture* texture = call.texture && main ? call.texture : call.material->GetTexture(property.name).get();
            // No texture can be read while it is drawn into.
            if (!IsAlive(texture) || texture == pass.target) texture = Texture2D::White().get();
            glActiveTexture(GL_TEXTURE0 + property.unit);
            GlTexture& copy = textures.Of(*texture);
            copy.Bind(*texture);
            if (main) opaqueTexture = copy.IsOpaque();
        }
        // Where a tinted shader's texture, vertices and colour are all opaque, blending leaves its own colour, and a
        // software renderer gives it for less without. A clip rectangle leaves what lies outside it by blending.
        const bool opaqueTint = call.material->GetVector("_Color", Vector4(1)).w == 1;
        Blend(!(shader.IsTinted() && opaqueTexture && mesh.IsOpaque() && opaqueTint && !call.clip));
        glDepthMask(shader.IsOpaque());
        TestDepth(tests);
        if (!target && writes) depthWritten = true;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(call.firstIndex * sizeof(uint32_t)));
    }

    void EndPass() override {
        if (target) target->Resolve();
    }

    void Present() override {
        if (!hasFrame) return;
        PayOwedClear(false);
        const Rect area = surface->ScreenArea();
        if (area.width > 0 && area.height > 0) {
            if (!direct) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, screen->Framebuffer());
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                Clear(Color::Black(), false);
                const glm::ivec4 edges(area.Min(), area.Max());
                glBlitFramebuffer(0, 0, screen->Width(), screen->Height(), edges.x, edges.y, edges.z, edges.w,
                                  GL_COLOR_BUFFER_BIT, GL_LINEAR);
                drawn.copies += 1;
            }
            surface->Swap();
        }
        Pace();
        last = drawn;
    }

    ScreenWork LastFrame() const override { return last; }

    void ReadScreen(int x, int y, Picture& picture) override {
        if (!hasFrame) return;
        if (owedColor) {
            // Read before anything was drawn on it in this frame.
            PayOwedClear(false);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, PassFramebuffer());
        }
        const int64_t left = std::max(x, 0);
        const int64_t bottom = std::max(y, 0);
        const int64_t width = std::min<int64_t>(int64_t{x} + picture.Width(), size.x) - left;
        const int64_t height = std::min<int64_t>(int64_t{y} + picture.Height(), size.y) - bottom;
        if (width <= 0 || height <= 0) return;

        Picture inside(width, height);
        const auto pixels = inside.Pixels();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, ScreenFramebuffer());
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

    void TestDepth(bool on) {
        if (std::exchange(testingDepth, on) != on) (on ? glEnable : glDisable)(GL_DEPTH_TEST);
    }

    void Blend(bool on) {
        if (std::exchange(blending, on) != on) (on ? glEnable : glDisable)(GL_BLEND);
    }

    GLuint ScreenFramebuffer() const { return direct ? 0 : screen->Framebuffer(); }
    GLuint PassFramebuffer() const { return target ? target->Framebuffer() : ScreenFramebuffer(); }

    // Makes the screen's owed colour clear, with its depth clear if `depth`, in one. Leaves the screen bound for
    // drawing.
    void PayOwedClear(bool depth) {
        depth = depth && owedDepth;
        if (!owedColor && !depth) return;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ScreenFramebuffer());
        glDisable(GL_SCISSOR_TEST);
        Clear(owedColor, depth);
        owedColor.reset();
        if (depth) owedDepth = false;
        drawn.fullClears += 1;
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
    Copies<GlProgram> programs, clippingPrograms;
    Copies<GlMesh> meshes;
    Copies<GlTexture> textures;
    Copies<GlTarget> targets;
    std::optional<GlTarget> screen;  // unless the screen is drawn straight into the window
    bool direct = false;
    bool hasFrame = false;
    glm::ivec2 size{0};
    // The clears of the whole screen still to be made: the colour's before anything is drawn or read, the depth's
    // before anything writes it.
    std::optional<Color> owedColor;
    bool owedDepth = false;
    bool depthWritten = false;  // on the screen since its depth was cleared
    bool testingDepth = false;  // GL_DEPTH_TEST
    bool blending = true;       // GL_BLEND
    ScreenWork drawn, last;
    RenderPass pass;
    GlTarget* target = nullptr;  // null: the screen
    std::unique_ptr<__GLsync, decltype(&glDeleteSync)> lastFrame{nullptr, glDeleteSync};
};

}  // namespace

std::unique_ptr<GraphicsBackend> MakeGlesBackend(std::shared_ptr<GlesSurface> surface) {
    return std::make_unique<GlesBackend>(std::move(surface));
}

}  // namespace torvane

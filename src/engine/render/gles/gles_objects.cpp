/*
 * Keeps OpenGL's copies of meshes, textures, render targets and shaders in step with the engine's
 * assets. Binding a mesh or texture, or using a program, compares the asset with what was sent
 * before and uploads what differs. The back end binds a mesh, then makes a program current, then
 * binds textures to the units that the program assigned when it was built. These calls change
 * OpenGL's global bindings, so their order matters to whatever follows.
 */
#include "engine/render/gles/gles_objects.h"

#include <algorithm>
#include <cstddef>

#include "base/errors.h"
#include "base/scope_exit.h"
#include "engine/packaged/packaged.h"

namespace torvane {
namespace {

// Tells in `opaque` whether every pixel has the alpha 1.
std::vector<Color32> Premultiplied(std::span<const Color32> pixels, bool& opaque) {
    // Adding 127 before dividing rounds to the nearest value: a red of 200 with the alpha 128
    // becomes (25600 + 127) / 255 = 100.
    std::vector<Color32> result(pixels.begin(), pixels.end());
    opaque = true;
    for (Color32 *p = result.data(), *end = p + result.size(); p != end; ++p) {
        if (p->a == 255) continue;
        opaque = false;
        p->r = static_cast<uint8_t>((p->r * p->a + 127) / 255);
        p->g = static_cast<uint8_t>((p->g * p->a + 127) / 255);
        p->b = static_cast<uint8_t>((p->b * p->a + 127) / 255);
    }
    return result;
}

void SetAttribute(GLuint location, GLint size, GLenum type, size_t offset) {
    glEnableVertexAttribArray(location);
    // Bytes are normalised, so a colour's 255 reaches the shader as 1. The attribute remembers the
    // buffer that is bound to GL_ARRAY_BUFFER at this call.
    glVertexAttribPointer(location, size, type, type == GL_UNSIGNED_BYTE, sizeof(Vertex),
                          reinterpret_cast<void*>(offset));
}

// Acts on the framebuffer that is bound. With 0 samples the storage is an ordinary single-sampled
// one.
void AttachBuffer(GLenum attachment, GLuint buffer, GLenum format, int samples, int width, int height) {
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
}

void AttachStage(GLuint program, GLenum kind, const Shader& shader, bool clips) {
    // GLSL wants the version directive before anything else, and the defines must precede the
    // prologue for it to see them.
    std::string source = "#version 300 es\n";
    source += kind == GL_VERTEX_SHADER ? "#define VERTEX_STAGE\n" : "#define FRAGMENT_STAGE\n";
    if (clips) source += "#define CLIPS\n";
    source += Packaged::Text("shaders/prologue.glsl");
    // Restarts the line count, so that the compiler's complaints refer to lines of the shader's
    // own source.
    source += "#line 1\n";
    source += shader.Source();
    source += Packaged::Text("shaders/epilogue.glsl");

    const GLuint stage = glCreateShader(kind);
    // Runs on success too: OpenGL keeps a deleted stage alive for as long as it is attached to a
    // program.
    const ScopeExit release([&] { glDeleteShader(stage); });
    const char* text = source.c_str();
    glShaderSource(stage, 1, &text, nullptr);
    glCompileShader(stage);
    GLint compiled = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char complaint[1024] = "";
        glGetShaderInfoLog(stage, sizeof complaint, nullptr, complaint);
        throw InvalidDataException("The shader " + shader.Name() + " does not compile: " + complaint);
    }
    glAttachShader(program, stage);
}

GLuint Link(const Shader& shader, bool clips) {
    GLuint program = glCreateProgram();
    // Deletes the program if a stage or the link throws. On success the exchange below leaves 0 in
    // `program`, which glDeleteProgram ignores.
    const ScopeExit release([&] { glDeleteProgram(program); });
    AttachStage(program, GL_VERTEX_SHADER, shader, clips);
    AttachStage(program, GL_FRAGMENT_SHADER, shader, clips);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) throw InvalidDataException("The shader " + shader.Name() + " does not link");
    return std::exchange(program, 0);
}

// Stores the value and tells whether it differs from the one before, so that callers can skip
// redundant OpenGL calls.
template <class T>
bool Change(T& known, const T& value) {
    return std::exchange(known, value) != value;
}

}  // namespace

GlMesh::GlMesh() {
    // The vertex array must be bound first, because it records the index buffer's binding as well
    // as the attributes.
    glBindVertexArray(layout);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    SetAttribute(0, 3, GL_FLOAT, offsetof(Vertex, position));
    SetAttribute(1, 4, GL_UNSIGNED_BYTE, offsetof(Vertex, color));
    SetAttribute(2, 2, GL_FLOAT, offsetof(Vertex, uv0));
    SetAttribute(3, 2, GL_FLOAT, offsetof(Vertex, uv1));
}

void GlMesh::Bind(const Mesh& mesh, Mesh::Changes changes) {
    glBindVertexArray(layout);
    const auto all = mesh.Vertices();
    // One changed vertex can turn the answer either way, so all are looked at again.
    if (all.size() > vertexRoom || !changes.vertices.IsEmpty())
        opaque = std::ranges::all_of(all, [](const Vertex& vertex) { return vertex.color.a == 255; });
    if (all.size() > vertexRoom || changes.vertices.Count() == all.size()) {
        // New storage, so that nothing waits for the draws that still read the old.
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, all.size_bytes(), all.data(), GL_DYNAMIC_DRAW);
        vertexRoom = all.size();
    } else if (!changes.vertices.IsEmpty()) {
        // The range counts vertices, while OpenGL wants bytes, hence the factor sizeof(Vertex).
        const auto changed = all.subspan(changes.vertices.begin, changes.vertices.Count());
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferSubData(GL_ARRAY_BUFFER, changes.vertices.begin * sizeof(Vertex), changed.size_bytes(), changed.data());
    }
    // The first bind uploads the indices even when no change is reported. No buffer needs binding,
    // since the vertex array bound above brings its own index buffer.
    if (!std::exchange(hasIndices, true) || changes.indices) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.Indices().size_bytes(), mesh.Indices().data(), GL_STATIC_DRAW);
    }
}

void GlTexture::Bind(Texture& texture) {
    glBindTexture(GL_TEXTURE_2D, name);
    // `filter` and `wrap` start at 0, which matches no mode, so the first bind sets both. OpenGL's
    // default minifying filter needs mipmaps, and none are made here.
    if (Change<GLint>(filter, texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    if (Change<GLint>(wrap, texture.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }

    auto* held = dynamic_cast<Texture2D*>(&texture);
    // Taken before the sizes are compared, so that a whole upload uses up the changed rows too and
    // the next bind does not send them again.
    const IndexRange rows = held ? held->TakeChangedRows() : IndexRange();
    // The size starts at 0 by 0, so a texture's first bind lands here. One that is not a Texture2D
    // gets transparent storage for a GlTarget to draw into, and stays known as not opaque.
    if (width != texture.Width() || height != texture.Height()) {
        width = texture.Width();
        height = texture.Height();
        opaque = false;
        const auto pixels = held ? Premultiplied(held->GetPicture().Pixels(), opaque)
                                 : std::vector<Color32>(static_cast<size_t>(width) * height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else if (!rows.IsEmpty()) {
        // Rows that turn opaque leave the texture as it was known: only a whole upload finds it opaque again.
        bool rowsOpaque = false;
        // Rows become pixel offsets: at a width of 64, three rows from row 2 are 192 pixels from
        // pixel 128. `held` is not null here, as other textures have no changed rows.
        const auto pixels =
            Premultiplied(held->GetPicture().Pixels().subspan(rows.begin * width, rows.Count() * width), rowsOpaque);
        opaque = opaque && rowsOpaque;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.begin, width, rows.Count(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
}

// There are three layouts. Without a texture, `drawn` has a colour renderbuffer. With a texture
// and one sample, `drawn` has the texture itself. With more samples, `drawn` has a multisampled
// renderbuffer and `resolved` has the texture.
GlTarget::GlTarget(int width, int height, bool hasDepth, int samples, GLuint texture)
    : width(width), height(height), multisampled(texture && samples > 1) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 samples where the driver allows 4 gives 4.
    samples = multisampled ? std::min(samples, maxSamples) : 0;
    if (texture) {
        glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? resolved : drawn);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    // Bound last, because the attachments and the clear below go to whichever framebuffer is
    // bound.
    glBindFramebuffer(GL_FRAMEBUFFER, drawn);
    if (!texture || multisampled) AttachBuffer(GL_COLOR_ATTACHMENT0, color, GL_RGBA8, samples, width, height);
    if (hasDepth) AttachBuffer(GL_DEPTH_ATTACHMENT, depth, GL_DEPTH_COMPONENT24, samples, width, height);
    glClearColor(0, 0, 0, 0);
    // A depth clear does nothing while depth writes are masked off. The back end sets the mask
    // again before each draw.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Without multisampling the pixels are already in the texture. Otherwise the samples are merged
// into it, colour only, and the read and draw bindings are left on this target's two framebuffers.
void GlTarget::Resolve() const {
    if (!multisampled) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

GlProgram::GlProgram(const Shader& shader, bool clips) : program(Link(shader, clips)) {
    // The sampler units set below go to the current program.
    glUseProgram(program);
    toCamera.location = glGetUniformLocation(program, "toCamera");
    projection.location = glGetUniformLocation(program, "projection");
    clip.location = glGetUniformLocation(program, "clipRect");

    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[64] = "";
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, i, sizeof name, nullptr, &size, &type, name);
        // A leading underscore marks a uniform that the material fills in. The others, such as
        // `toCamera`, are set by `Use` from its arguments.
        if (name[0] != '_') continue;
        // Samplers get the units 0, 1, 2 and so on in the order they are found. That never
        // changes, so the unit is sent once, here.
        const Property property{name, type, glGetUniformLocation(program, name), static_cast<GLint>(textures.size())};
        if (type == GL_SAMPLER_2D) glUniform1i(property.location, property.unit);
        (type == GL_SAMPLER_2D ? textures : numbers).push_back(property);
    }
}

void GlProgram::Use(const Material& material, const Matrix4& newToCamera, const Matrix4& newProjection,
                    Vector4 newClip) {
    glUseProgram(program);
    // OpenGL keeps uniforms per program, so the remembered values hold while other programs are in
    // use. Both sides start at zero after linking, so skipping an unchanged zero is right.
    if (Change(toCamera.value, newToCamera)) glUniformMatrix4fv(toCamera.location, 1, GL_FALSE, &newToCamera[0].x);
    if (Change(projection.value, newProjection))
        glUniformMatrix4fv(projection.location, 1, GL_FALSE, &newProjection[0].x);
    // The location is -1 in a program where `clipRect` is not in use.
    if (clip.location >= 0 && Change(clip.value, newClip)) glUniform4fv(clip.location, 1, &newClip.x);
    for (Property& property : numbers) {
        // Four numbers are a colour, which is white until it is set.
        const Vector4 value = material.GetVector(property.name, Vector4(property.type == GL_FLOAT_VEC4 ? 1 : 0));
        if (!Change(property.value, value)) continue;
        if (property.type == GL_FLOAT) glUniform1f(property.location, value.x);
        if (property.type == GL_FLOAT_VEC2) glUniform2fv(property.location, 1, &value.x);
        if (property.type == GL_FLOAT_VEC4) glUniform4fv(property.location, 1, &value.x);
    }
}

}  // namespace torvane

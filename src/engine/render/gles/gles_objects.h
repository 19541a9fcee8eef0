// The back end's copies of assets. Each deletes its OpenGL objects with itself, and may leave them bound.
//
// Every colour that OpenGL holds has its alpha multiplied in. Filtering then brings no dark fringes, a render texture
// blends like any other, and one blend function serves all shaders: light that only adds has the alpha 0.
#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace torvane {

// The name of one OpenGL object.
template <auto Generate, auto Delete>
class GlName {
public:
    GlName() { Generate(1, &name); }
    ~GlName() { Delete(1, &name); }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    operator GLuint() const { return name; }

private:
    GLuint name = 0;
};

class GlMesh {
public:
    GlMesh();
    // Binds the mesh and brings it up to date.
    void Bind(const Mesh& mesh, Mesh::Changes changes);
    // Every vertex's colour has the alpha 1.
    bool IsOpaque() const { return opaque; }

private:
    GlName<glGenVertexArrays, glDeleteVertexArrays> layout;
    GlName<glGenBuffers, glDeleteBuffers> vertices, indices;
    size_t vertexRoom = 0;
    bool hasIndices = false;
    bool opaque = false;
};

// These act on the active texture unit.
class GlTexture {
public:
    // Binds the texture and brings it up to date.
    void Bind(Texture& texture);
    GLuint Name() const { return name; }
    // Every pixel is known to have the alpha 1. A render texture's never are.
    bool IsOpaque() const { return opaque; }

private:
    GlName<glGenTextures, glDeleteTextures> name;
    int width = 0;
    int height = 0;
    GLint filter = 0;
    GLint wrap = 0;
    bool opaque = false;
};

// What a pass draws into.
class GlTarget {
public:
    // With a `texture`, `Resolve` leaves the pixels there.
    GlTarget(int width, int height, bool hasDepth, int samples, GLuint texture = 0);

    int Width() const { return width; }
    int Height() const { return height; }
    GLuint Framebuffer() const { return drawn; }
    void Resolve() const;

private:
    GlName<glGenFramebuffers, glDeleteFramebuffers> drawn, resolved;
    GlName<glGenRenderbuffers, glDeleteRenderbuffers> color, depth;
    int width;
    int height;
    bool multisampled;
};

class GlProgram {
public:
    struct Property {
        std::string name;
        GLenum type;
        GLint location;
        GLint unit;  // of a texture
        Vector4 value;
    };

    // InvalidDataException, with the compiler's words, when the shader is faulty. Only a program that `clips` draws
    // nothing outside the clip rectangle given to `Use`.
    GlProgram(const Shader& shader, bool clips);
    ~GlProgram() { glDeleteProgram(program); }
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Makes this the current program with these values. Only those that differ from the last ones are sent.
    void Use(const Material& material, const Matrix4& toCamera, const Matrix4& projection, Vector4 clip);
    std::span<const Property> Textures() const { return textures; }

private:
    template <class T>
    struct Uniform {
        GLint location = -1;
        T value{0};
    };

    GLuint program;
    Uniform<Matrix4> toCamera, projection;
    Uniform<Vector4> clip;
    std::vector<Property> numbers, textures;
};

}  // namespace torvane

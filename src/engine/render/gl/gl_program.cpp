/*
 * Compiles and links a pair of shaders into a GL program and remembers its uniform locations by
 * name. id_ is assigned only after a successful link, and the failure paths delete what they
 * created.
 */
#include "engine/render/gl/gl_program.h"

#include <vector>

#include "engine/core/log.h"

namespace engine::gl {

namespace {
// Returns 0 after logging a failure.
GLuint compile(GLenum kind, const char* source, const char* label) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so an empty log still reads as a terminated string.
        std::vector<char> text(static_cast<std::size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        log::error(str("Shader ", label, (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"), " does not compile: ", text.data()));
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

bool Program::build(const char* label, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, label);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, label);
    // Checked after both compiles, so one attempt logs the errors of both stages.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // While attached, a shader is only marked for deletion; it goes with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<std::size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, text.data());
        log::error(str("Shader ", label, " does not link: ", text.data()));
        glDeleteProgram(p);
        return false;
    }
    id_ = p;
    return true;
}

// A missing uniform is stored as -1, which glUniform calls ignore, so it too is looked up just
// once.
GLint Program::location(const char* name) {
    if (auto it = locations_.find(name); it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    locations_.emplace(name, loc);
    return loc;
}

}  // namespace engine::gl

#pragma once
// A linked GLSL program with its uniform locations looked up once by name.

#include <map>
#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace engine::gl {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; on failure logs the compiler's message and stays unusable.
    bool build(const char* label, const char* vertexSource, const char* fragmentSource);
    bool ok() const { return id_ != 0; }
    void use() const { glUseProgram(id_); }

    // Unknown uniforms (optimised away) are ignored.
    GLint location(const char* name);
    void set(const char* name, int v) { glUniform1i(location(name), v); }
    void set(const char* name, float v) { glUniform1f(location(name), v); }
    void set(const char* name, const glm::vec2& v) { glUniform2fv(location(name), 1, &v.x); }
    void set(const char* name, const glm::vec3& v) { glUniform3fv(location(name), 1, &v.x); }
    void set(const char* name, const glm::vec4& v) { glUniform4fv(location(name), 1, &v.x); }
    void set(const char* name, const glm::mat3& m) { glUniformMatrix3fv(location(name), 1, GL_FALSE, &m[0][0]); }
    void set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(location(name), 1, GL_FALSE, &m[0][0]); }
    void setArray(const char* name, const glm::vec4* v, int count) { glUniform4fv(location(name), count, &v->x); }

private:
    GLuint id_ = 0;
    std::map<std::string, GLint, std::less<>> locations_;
};

}  // namespace engine::gl

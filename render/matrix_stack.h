// The model matrix stack: a growable list of 4x4 matrices whose last element is the top. Transforms
// that multiply the top belong to the renderer; reading or popping an empty stack is fatal.
#pragma once

#include <glm/glm.hpp>
#include <vector>

class MatrixStack {
public:
    // Appends `m` as the new top.
    void push(const glm::mat4& m);
    // Appends a copy of the top; the stack must not be empty.
    void pushCopy();
    // Removes the top and returns it.
    glm::mat4 pop();
    // The top, writable in place.
    glm::mat4& top();
    bool isEmpty() const { return matrices.empty(); }
    size_t size() const { return matrices.size(); }
    void clear() { matrices.clear(); }

private:
    std::vector<glm::mat4> matrices;
};

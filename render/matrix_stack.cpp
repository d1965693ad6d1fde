// Matrix stack storage and its two fatal misuses.
#include "render/matrix_stack.h"

#include "app/logger.h"

void MatrixStack::push(const glm::mat4& m) {
    matrices.push_back(m);
}

void MatrixStack::pushCopy() {
    // Held by value, so no reference into the vector is used while the append may move its
    // storage. An empty stack is caught by the check in top().
    glm::mat4 copy = top();
    matrices.push_back(copy);
}

glm::mat4 MatrixStack::pop() {
    if (matrices.empty()) logger->error("Trying to pop from an empty matrix stack!");
    glm::mat4 popped = matrices.back();
    matrices.pop_back();
    return popped;
}

glm::mat4& MatrixStack::top() {
    if (matrices.empty()) logger->error("Trying to read top of an empty matrix stack!");
    return matrices.back();
}

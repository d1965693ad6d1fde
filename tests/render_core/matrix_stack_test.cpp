// The model matrix stack: order of push, copy and pop, and the two fatal misuses of an empty stack.
#include "render/matrix_stack.h"
#include "support/fatal.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

TEST(MatrixStack, PushCopyAndPopWorkOnTheTop) {
    MatrixStack stack;
    EXPECT_TRUE(stack.isEmpty());
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    stack.push(glm::mat4(1.0f));
    stack.push(moved);
    stack.pushCopy();
    stack.top() = glm::scale(stack.top(), glm::vec3(2.0f));

    EXPECT_EQ(stack.pop(), glm::scale(moved, glm::vec3(2.0f)));
    EXPECT_EQ(stack.pop(), moved);
    EXPECT_EQ(stack.top(), glm::mat4(1.0f));
    stack.clear();
    EXPECT_TRUE(stack.isEmpty());
}

TEST(MatrixStack, EmptyStackIsFatal) {
    MatrixStack stack;
    EXPECT_FATAL(stack.pop(), "Trying to pop from an empty matrix stack!");
    EXPECT_FATAL(stack.top(), "Trying to read top of an empty matrix stack!");
}

} // namespace

// Keyboard input: construction needs SDL, and every key query checks its state first.
#include "platform/input.h"
#include "support/fatal.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

TEST(Input, NeedsSdlFirst) { EXPECT_FATAL(Input(), "SDL was not initialized before using Input class\\."); }

class InputChecks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(InputChecks, KeyQueriesAreCheckedInOrder) {
    EXPECT_FATAL({
        Input input;
        input.newState = nullptr;
        input.oldState = nullptr;
        input.isDown(41);
    }, "No keyboard state");
    EXPECT_FATAL({
        Input input;
        input.isDown(input.keyCount);
    }, "Trying to check invalid key code 512");
    EXPECT_FATAL({
        Input input;
        free(input.oldState);
        input.oldState = nullptr;
        input.isDown(41);
    }, "No old keyboard state");
}

TEST_F(InputChecks, ReleasedKeyIsUpAfterAPoll) {
    Input input;
    input.update();
    EXPECT_FALSE(input.isDown(SDL_SCANCODE_ESCAPE));
}

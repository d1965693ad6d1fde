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

// A tap shorter than a frame: SDL's state array already shows the key up again at the poll, but the
// key-down event in the queue keeps it down for that one frame.
TEST_F(InputChecks, KeyTappedBetweenTwoPollsCountsAsDownForOneFrame) {
    Input input;
    input.update();
    auto send = [](Uint32 type, SDL_Scancode key) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    send(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    send(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    input.update();
    EXPECT_TRUE(input.isDown(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(input.isDown(SDL_SCANCODE_SPACE));
    input.update();
    EXPECT_FALSE(input.isDown(SDL_SCANCODE_ESCAPE)) << "the tap counts for the next frame only";

    send(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    input.update();
    EXPECT_FALSE(input.isDown(SDL_SCANCODE_ESCAPE)) << "a release alone is no press";
}

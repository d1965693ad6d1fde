// Keyboard state of the current and the previous poll, and the event drain. No event changes the
// program's state: a close request is consumed here and the demo goes on. A key pressed and released
// between two polls still counts as down until the next poll: a frame can take longer than a tap.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

union SDL_Event;

class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Copies the current state to the old one, pumps SDL and discards every queued event, keeping
    // which keys went down since the previous poll.
    void update();
    // Whether `key` (an SDL scancode) was down at the last poll or went down since the one before;
    // a held key answers true every poll.
    bool isDown(int32_t key) const;

    // When set, sees every event the poll takes from SDL's queue before it is dropped: the developer
    // program's key presses, typed text, mouse and window size. The demo leaves it empty.
    std::function<void(const SDL_Event&)> onEvent;

    int32_t keyCount = 0;
    uint8_t* oldState = nullptr;
    const uint8_t* newState = nullptr;
    std::vector<uint8_t> pressedSincePoll; // per scancode: 1 for a key-down event in the last drain
};

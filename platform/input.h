// Keyboard state of the current and the previous poll, and the event drain. No event changes the
// program's state: a close request is consumed here and the demo goes on.
#pragma once

#include <cstdint>

class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Copies the current state to the old one, pumps SDL and discards every queued event.
    void update();
    // Whether `key` (an SDL scancode) was down at the last poll; a held key answers true every poll.
    bool isDown(int32_t key) const;

    int32_t keyCount = 0;
    uint8_t* oldState = nullptr;
    const uint8_t* newState = nullptr;
};

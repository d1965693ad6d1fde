// Keyboard state of the current and the previous poll, and the event drain. No event changes the
// program's state: a close request is consumed here and the demo goes on. A key pressed and released
// between two polls still counts as down until the next poll: a frame can take longer than a tap.
#pragma once

#include <cstdint>
#include <vector>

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

    int32_t keyCount = 0;
    uint8_t* oldState = nullptr;
    const uint8_t* newState = nullptr;
    std::vector<uint8_t> pressedSincePoll; // per scancode: 1 for a key-down event in the last drain
};

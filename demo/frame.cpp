/*
 * Evaluates the parameters before composing, since composition reads that same map.
 */
#include "demo/frame.h"

#include "demo/compose.h"

void renderFrame(DemoPlayer& player, const FrameTime& time) {
    player.update(time, player.params);
    composeFrame(player.params, time);
}

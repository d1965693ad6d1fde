// Demo initialisation: the global GL state, the five demo framebuffers, the colour look-up tables,
// the built-in meshes the scenes draw by name and the scene table. Runs once, after the assets load
// and before playback; nothing here draws.
#pragma once

// Everything above, for a `width` x `height` picture (the window's size, which the program passes in).
void demoInit(int width, int height);

// The scene, post, two bloom and encode framebuffers for a `width` x `height` picture (bloom at the
// truncated half size), replacing and destroying any made before; frames are composed at that size.
void makeDemoFramebuffers(int width, int height);

// Destroys all five demo framebuffers (the program itself keeps all but the scene one to the end).
void destroyDemoFramebuffers();

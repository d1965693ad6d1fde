// Demo initialisation: the global GL state, the seven demo framebuffers, the colour look-up tables,
// the built-in meshes the scenes draw by name and the scene table. Runs once, after the assets load
// and before playback; nothing here draws. Also the demo's part of shut-down, which undoes it.
#pragma once

// Everything above, for a `width` x `height` picture (the window's size, which the program passes in).
void demoInit(int width, int height);

// The scene, post, two bloom, glow, encode and nebula framebuffers for a `width` x `height` picture
// (bloom at the truncated half size, nebula at the truncated fifth of the size), replacing and destroying
// any made before; frames are composed at that size.
void makeDemoFramebuffers(int width, int height);

// Destroys all seven demo framebuffers (the program itself keeps all but the scene one to the end).
void destroyDemoFramebuffers();

// Which demo framebuffers shut-down destroys: the demo and capture programs destroy the scene
// framebuffer alone and leave the other six to the end of the process; the developer program and the
// test worlds, which make them again in the same process, destroy all seven.
enum class ShutDownFramebuffers { SceneOnly, All };

// The demo's part of shut-down, in its fixed order: the asset maps, the shared shader source
// processor, the framebuffers, the renderer. The GL context must still be current; the tool, player,
// song and window are the caller's to destroy afterwards.
void shutDownDemo(ShutDownFramebuffers framebuffers);

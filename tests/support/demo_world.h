// The demo's own world for GL test suites: the data root on the repository's data/, the renderer on
// the test window, and the clean-up that lets the next suite load the same files again.
#pragma once

namespace demoworld {

// Points the data root at the repository's data/ and initialises the renderer on the test window.
void begin();
// Destroys the demo framebuffers and every loaded asset (forgetting their file times), cleans up the
// renderer and restores the data root `begin` replaced.
void end();

} // namespace demoworld

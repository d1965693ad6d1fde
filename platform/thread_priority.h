// Scheduling of the program's helper threads.
#pragma once

namespace platform {

// Lowers the calling thread below the program's other threads: the song and the images decoded ahead
// of their turn then take only the cores the GL thread leaves while the window and GL start, instead
// of halving its share. Quietly does nothing where the system refuses.
void lowerThisThreadsPriority();

} // namespace platform

// The launcher dialog: the viewer picks a resolution, full screen and vertical sync, then starts the
// demo or quits. GTK lives only inside the dialog's run; it is gone again when the launcher returns.
#pragma once

#include "app/launcher.h"

// The resolution choices in the order the dialog lists them; the second is selected on opening.
constexpr int kResolutionChoiceCount = 4;
extern const char* const kResolutionChoices[kResolutionChoiceCount];

// The launcher `main` installs: shows the dialog modally and returns the viewer's choices with an empty
// title (`runLauncher` names it). `run` is false when the viewer quit. Having no display to show the
// dialog on is fatal.
LaunchSettings launcherDialog();

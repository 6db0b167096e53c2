// Whether the toolkit is handling a press of the right mouse button at this moment.
#pragma once

// True inside the toolkit's handling of a right button press, for instance while a view reports
// the selection change that the press made.
bool IsRightButtonPress();

// The number of files a process may hold open, as high as the system lets it go.
#pragma once

// Raises the soft limit on open descriptors to the hard limit, at start: a folder of many
// archives, and the workers that read them, should meet the system's real limit and not the
// low soft one that desktops start programs with. Where there is no such limit, or it cannot
// be raised, nothing changes.
void raise_descriptor_limit();

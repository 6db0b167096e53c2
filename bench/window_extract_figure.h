// Figure 11: extracting a directory of many small files through the window's extract dialog,
// against tarnwick-cli extract of the same directory in the same run.
#pragma once

class TarnwickFrame;

// Prints the figure; throws std::runtime_error when a run fails or writes the wrong bytes.
void RunWindowExtractFigure(TarnwickFrame* frame, unsigned files);

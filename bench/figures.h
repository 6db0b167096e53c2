// The benchmark figures, each printing one block of results.
// A block gives the project's numbers, the reference's measured in the same run, their ratio and
// the goal. Archives are built in the scratch directory: a figure's own ones are deleted when it
// ends, the shared stored ones with the scratch directory.
#pragma once

#include <string>

#include "scratch_dir.h"
#include "shared_archives.h"

void figure_open(const scratch_dir& scratch);
void figure_stored_extraction(const scratch_dir& scratch, shared_archives& archives);
void figure_compressed_extraction(const scratch_dir& scratch);
void figure_memory(const scratch_dir& scratch, shared_archives& archives);
void figure_search(const scratch_dir& scratch);
void figure_brotli_extraction(const scratch_dir& scratch);
void figure_depth(const scratch_dir& scratch);
void figure_folder(const scratch_dir& scratch);
void figure_scaling(const scratch_dir& scratch);
void figure_textures(const scratch_dir& scratch);
void figure_convert(const scratch_dir& scratch);
// Figure 8's child role: the measurements of one archive on one line.
int depth_child(const char* path, const char* name_glob, const char* path_glob);

// "met" or "NOT met", for the goal column.
inline const char* verdict(bool met) { return met ? "met" : "NOT met"; }

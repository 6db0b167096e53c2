// The benchmark figures. Each builds its own archives in the scratch directory, deletes them
// again, and prints one block: the project's numbers, the reference's, their ratio and the goal.
#pragma once

#include <string>

#include "scratch_dir.h"
#include "shared_archives.h"

void figure_open(const scratch_dir& scratch);
void figure_stored_extraction(const scratch_dir& scratch, shared_archives& archives);
void figure_compressed_extraction(const scratch_dir& scratch);
void figure_memory(const scratch_dir& scratch, shared_archives& archives);

// "met" or "NOT met", for the goal column.
inline const char* verdict(bool met) { return met ? "met" : "NOT met"; }

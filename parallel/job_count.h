// How many worker threads a run uses when the user does not say.
#pragma once

// The cores this process may run on (its CPU affinity), at least 1.
unsigned default_job_count();

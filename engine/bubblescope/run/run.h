#pragma once
// The run: takes the command line's words; returns the JSON line to print and the exit code
// (`parseCommandLine`, then `runEngine`: decode, the pipeline with its fall-backs, the output files).

#include "bubblescope/run/command_line.h"
#include "bubblescope/run/engine_run.h"

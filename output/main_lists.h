//! \file The main dialog 101 and its two live lists, which the application fills and the plot
//! windows and the viewer follow: their ids, and the reading of their selections back into the
//! shared tables.
#ifndef ZOLT_OUTPUT_MAIN_LISTS_H
#define ZOLT_OUTPUT_MAIN_LISTS_H

namespace zolt::output {

constexpr int MAIN_DIALOG = 101;
constexpr int MAIN_COLLISION_LIST = 1008; //!< one item per loaded process
constexpr int MAIN_RUN_LIST = 1024;       //!< one item per run

// Both readers work on the current dialog, which must be dialog 101, and leave it current.

//! Reads the run list's selection into tables::runSelection (runs 1..tables::LoadedRunCount());
//! true when a flag changed.
bool ReadRunListSelection();
//! Reads the collision list's selection into the processes' collisionSelected (processes
//! 1..tables::LoadedProcessCount()); true when a flag changed.
bool ReadCollisionListSelection();

} // namespace zolt::output

#endif

//! \file The main dialog 101 and its two live lists, which the application fills and the plot
//! windows and the viewer follow.
#ifndef ZOLT_OUTPUT_MAIN_LISTS_H
#define ZOLT_OUTPUT_MAIN_LISTS_H

namespace zolt::output {

constexpr int MAIN_DIALOG = 101;
constexpr int MAIN_COLLISION_LIST = 1008; //!< one item per loaded process
constexpr int MAIN_RUN_LIST = 1024;       //!< one item per run

} // namespace zolt::output

#endif

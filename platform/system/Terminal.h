#pragma once

namespace plat {

// Whether standard error is an interactive terminal (not a file or a pipe).
bool StandardErrorIsTerminal();

// The width of the terminal on standard error in columns: the terminal's own figure, else
// COLUMNS from the environment, else 0 (unknown).
int StandardErrorColumns();

// Whether the terminal understands no control sequences: TERM is "dumb", empty or unset.
bool TerminalIsDumb();

}  // namespace plat

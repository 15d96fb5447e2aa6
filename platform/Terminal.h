#pragma once

namespace plat {

// Whether standard error is an interactive terminal (not a file or a pipe).
bool StandardErrorIsTerminal();

}  // namespace plat

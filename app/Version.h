#pragma once

// The version the window's caption and the console runner show.
inline constexpr const char* kProgramVersion = "v0.11";

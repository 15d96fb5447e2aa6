// A folder the program keeps its own files in (the run history): made when missing, private
// from the start, and never reached through someone else's hands.
#pragma once

#include <string>

namespace plat {

// Empty when `path` is, or has now been made, a folder the user may save files in; otherwise
// why not, for a line on standard error. Folders that are missing are created private to the
// user (0700 on POSIX systems); the mode of a folder that exists is never changed.
//
// On POSIX systems every folder of the path is checked on the way: a symbolic link is followed
// only when its owner is the user, the superuser or the owner of the folder it is in (the rule
// output files follow), and the folder itself must be the user's, in a folder of the user's or
// the superuser's, so that nobody else can lead the files elsewhere or read them. A folder whose
// owner may not write it (0500) is the user's way of keeping it as it is: refused, not changed.
std::string MakeOwnFolder(const std::string& path);

}  // namespace plat

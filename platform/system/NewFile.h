// A new file made whole in a folder and only then given its name, never in place of a file
// that has the name already: several programs saving at the same moment each keep their own
// file, and a crash, a kill or a power cut at any moment leaves either no file by that name or
// the whole one, never a part. The history's runs are saved this way.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// Gives the file `from` the name `to` (in the same folder) in one step, only when no file has
// that name: 0, EEXIST when the name is taken (and nothing changed), or the system's errno.
// Linux: renameat2 with RENAME_NOREPLACE, or where the file system refuses that flag, the
// link-and-unlink below. Windows: MoveFileExW without MOVEFILE_REPLACE_EXISTING.
int RenameNoReplace(const std::string& from, const std::string& to);

// The same by a hard link to the new name, which the system creates only when the name is
// free, and the old name's removal: what file systems without the atomic rename get.
int LinkNoReplace(const std::string& from, const std::string& to);

class TNewFile {
 public:
  // A file to be named in `folder`.
  explicit TNewFile(std::string folder) : folder_(std::move(folder)) {}
  ~TNewFile();  // removes the temporary file unless it was named
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;

  // Creates the temporary file in the folder, under a name no run ever has, with O_EXCL (never
  // through a name someone else planted there). False with Error() set when it cannot.
  bool Open();
  // False once any write failed; the first failure's reason stays in Error().
  bool Write(std::string_view data);
  // Puts the data on the disk (the first time), then names the file `path`, a name in the
  // folder, when no file has it: 0; EEXIST when another file has it (the file stays ready for
  // another name); any other errno with Error() set.
  int Publish(const std::string& path);

  const std::string& Error() const { return error_; }

 private:
  bool Fail(int error);
  // Each system's part, with errno set on failure: the temporary file, created new; the data
  // flushed to the disk; the folder's new entry made lasting; the temporary file removed.
  std::FILE* CreateTemporary();
  static bool SyncToDisk(std::FILE* file);
  static void SyncFolder(const std::string& folder);
  void RemoveTemporary();

  std::string folder_;
  std::string temporary_;
  int guard_ = -1;  // GuardTemporaryFile's, while temporary_ exists
  std::FILE* file_ = nullptr;
  bool closed_ = false;  // written, synced and closed: only the naming is left
  std::string error_;
};

}  // namespace plat

// A file replaced whole or not at all: the new content goes to a temporary file in the same
// folder, is flushed to the disk, and only then renamed over the target. A full disk, a
// crash or a kill half-way leave the previous file as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// Empty when `path` can be written as a whole file: its folder exists and takes new files,
// and `path` is not a folder nor a file we may not write. Otherwise the system's reason
// ("No such file or directory", "Is a directory", "Permission denied").
std::string CheckFileDestination(const std::string& path);

// An unnamed scratch file, open for reading and writing and gone when closed: in the folder of
// `besidePath` (where the final file will need the space anyway, and which is not a memory
// file system as /tmp can be), or in the system's temporary folder when `besidePath` is empty.
// Null with errno set when it cannot be created.
std::FILE* OpenScratchFile(const std::string& besidePath);

class TSafeFile {
 public:
  explicit TSafeFile(std::string path) : path_(std::move(path)) {}
  ~TSafeFile();  // removes the temporary file unless committed
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // Creates the temporary file. False with Error() set when it cannot.
  bool Open();
  // False once any write failed; the first failure's reason stays in Error().
  bool Write(std::string_view data);
  // Flushes, syncs and renames over the target. False (and the target untouched) on failure.
  bool Commit();

  std::FILE* Stream() { return file_; }
  const std::string& Error() const { return error_; }

 private:
  bool Fail();
  // Each system's part, with errno set on failure: pushing the flushed stream's data to the
  // disk, and putting the finished file in the target's place in one step.
  static bool SyncToDisk(std::FILE* file);
  static bool RenameOver(const std::string& from, const std::string& to);

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace plat

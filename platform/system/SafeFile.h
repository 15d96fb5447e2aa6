// A file replaced whole or not at all. While the program runs, what is written goes to an
// unnamed scratch file that vanishes however the program ends. On commit it is copied to a
// temporary file created beside the target (never through a name someone else planted there),
// flushed to the disk, and only then renamed over the target: a full disk, a crash or a kill
// half-way leave the previous file as it was, and no temporary file behind.
//
// Regular files and new names are replaced that way, keeping the replaced file's permission
// bits, however they are named (/proc/self/cwd/r.json, /dev/fd/3 open on a file). What a name
// leads to decides, not how it is spelt: a device such as /dev/null, a FIFO, a socket or a
// terminal is opened at commit and written into as it is, never replaced; so is a regular file
// that only an open descriptor's link leads to (deleted since), emptied first. "-" is standard
// output.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// Empty when `path` can be written as a whole file: its folder exists and takes new files,
// and `path` is not a folder nor a file we may not write. Otherwise the system's reason
// ("No such file or directory", "Is a directory", "Permission denied"). A symbolic link is
// followed only when its owner is the user, the superuser or the owner of its folder: a link
// planted by another user in a shared folder is refused ("Permission denied").
std::string CheckFileDestination(const std::string& path);

// What two names are compared by, to find two that lead to one file: an existing file's device
// and inode (its volume and file index on Windows), a new name's folder and name. Standard
// output ("-") is the file it is open on. Empty when the name leads nowhere the system can tell.
std::string FileIdentity(const std::string& path);

// An unnamed scratch file, open for reading and writing and gone when closed: beside the file
// `besidePath` names (where the final file will need the space anyway, and which is not a
// memory file system as /tmp can be), or in the system's temporary folder when `besidePath` is
// empty, "-", or names something that is not replaced by a file (a device, a FIFO).
// Null with errno set when it cannot be created.
std::FILE* OpenScratchFile(const std::string& besidePath);

class TSafeFile {
 public:
  explicit TSafeFile(std::string path) : path_(std::move(path)) {}
  ~TSafeFile();  // removes the temporary file unless committed
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // Creates the scratch file. False with Error() set when it cannot.
  bool Open();
  // False once any write failed; the first failure's reason stays in Error().
  bool Write(std::string_view data);
  // Puts everything written in the target's place. False (and a replaced target untouched) on
  // failure. For standard output a lost write is the standard output's failure, kept and
  // reported by it when the program ends.
  bool Commit();

  const std::string& Error() const { return error_; }

 private:
  bool Fail();
  bool CopyTo(std::FILE* scratch, std::FILE* destination);
  // Each system's part, with errno set on failure: the stream the content is copied to (the
  // device or FIFO itself, setting `inPlace`, or a new temporary file beside the target,
  // setting target_ and temporary_), pushing the flushed stream's data to the disk, and
  // putting the finished file in the target's place in one step.
  std::FILE* OpenDestination(bool& inPlace);
  static bool SyncToDisk(std::FILE* file);
  static bool RenameOver(const std::string& from, const std::string& to);
  void RemoveTemporary();

  std::string path_;
  std::string target_;  // path_ after the links that are followed
  std::string temporary_;
  int guard_ = -1;             // GuardTemporaryFile's, while temporary_ exists
  std::FILE* file_ = nullptr;  // the scratch file
  std::string error_;
};

}  // namespace plat

// Where an output the command line asks for goes, and how a whole one is written there.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// An output's destination as its option names it: nothing (the option not given), standard
// output ("-"), or a file. A view of the option's text, which outlives it.
class TExportTarget {
 public:
  explicit TExportTarget(std::string_view path) : path_(path) {}

  bool Wanted() const { return !path_.empty(); }
  bool IsStandardOutput() const { return path_ == "-"; }
  bool IsFile() const { return Wanted() && !IsStandardOutput(); }
  std::string_view Path() const { return path_; }

 private:
  std::string_view path_;
};

// Writes `text` as the whole of the file at `path`, replacing it whole or not at all (a device
// or FIFO is written into; "-" is standard output, whose lost writes the program reports when
// it ends). False, with "cannot write 'path': reason" on `err`, when it cannot.
bool WriteWholeFile(const std::string& path, std::string_view text, std::FILE* err = stderr);

// A document as it goes to standard output: exact into a file or a pipe; on a terminal, with
// the escapes a report may hold shown, not obeyed.
std::string ForStandardOutput(const std::string& document);

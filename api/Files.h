#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// Dealings with the file system and the process, behind one interface so
// that each platform has an implementation of its own.

// A file that cannot be read or written; the message names the cause, not the file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Designs larger than this are not read into memory.
constexpr std::size_t kMaxInputBytes = std::size_t(256) << 20;

// The whole of a design file, a pipe or a terminal. Opening never waits for
// a writer; other devices and folders are refused at once; no more than
// kMaxInputBytes are read from any of them. Throws FileError.
std::vector<unsigned char> readInputFile(const std::string& path);
std::vector<unsigned char> readStandardInput();

// Writes a whole file. A link is written through to
// its target. A regular file is replaced whole and durably: the bytes go to a
// temporary file beside it, which is flushed to the disk and renamed into
// place, so that neither a failure nor a crash leaves a partial file or a
// damaged older one; the older file's permissions are kept (on Windows its
// security descriptor and attributes). Anything else (a
// terminal, a pipe, a device) is written directly. Throws FileError.
void writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes);
void writeStandardOutput(const std::vector<unsigned char>& bytes);

// Writes a whole file into the file of that name itself, made when missing:
// thumbnail managers hand over a file of their own and read it back through
// what they opened, which a file renamed over it would not be. A failed write
// leaves a file it made removed and one it found emptied. Throws FileError.
void writeOutputFileInPlace(const std::string& path, const std::vector<unsigned char>& bytes);

// Throws FileError when no file could be made in the folder that would hold
// this output (missing, not a folder, or not writable), before any work is
// spent on what would go there.
void checkOutputFolder(const std::string& path);

// From now on SIGINT, SIGTERM and SIGHUP remove every temporary file that an
// unfinished write has made and end the process with 128 plus the signal's
// number; a write that passes the largest file size allowed fails as any
// other write does. A thread waits for the signals; when none can be
// started, a signal handler does the same. On Windows Ctrl+C, Ctrl+Break,
// closing the console, logging off and shutting down do the same.
void removeTemporaryFilesOnInterrupt();

// The path as the file system compares names: as it is on POSIX systems, in
// upper case on Windows, whose file systems take "A.png" and "a.PNG" for one file.
std::string nameForComparison(const std::string& path);

// The design files that the command's inputs name. Where the shell expands
// wildcards (POSIX systems) these are the inputs as given. On Windows, where
// each program expands its own, an input with * or ? in its last part stands
// for the entries of its folder whose names match it, case aside, sorted;
// names starting with a dot only when the pattern does. A pattern that
// matches nothing goes to `unmatched` instead.
struct ExpandedInputs {
    std::vector<std::string> files;
    std::vector<std::string> unmatched;
};
ExpandedInputs expandWildcards(const std::vector<std::string>& inputs);

// True when both paths name one existing file (through links, say).
bool sameFile(const std::string& a, const std::string& b);

// The folder as the system resolves it (links and "." followed), or as given
// when it is not there.
std::string resolvedFolder(const std::string& folder);

bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);
bool standardOutputIsTerminal();

// Makes the folder, and the folders it is in, unless they are there already. Throws FileError.
void makeDirectory(const std::string& path);

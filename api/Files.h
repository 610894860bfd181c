#pragma once

#include <csignal>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace draw3d {

// Design files read and pictures written, by the command and the C interface
// alike, behind one interface so that each platform has an implementation of its own.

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
// Receives a file's bytes a piece at a time, in order.
using ByteSink = std::function<void(const unsigned char* bytes, std::size_t length)>;
// The same with the bytes as `make` hands them to the sink it is given: into
// a regular file's temporary file as they come, so that writing them
// overlaps making them (the sink may be called from any thread, one call at
// a time). What make throws, like a failed write, leaves the older file as
// it was and no temporary file, and comes out of here as it was thrown. A
// terminal, pipe or device gets the bytes once all are made.
using FileBytes = std::function<void(const ByteSink&)>;
void writeOutputFile(const std::string& path, const FileBytes& make);

// The bytes make hands out, gathered, for outputs that take them at once.
inline std::vector<unsigned char> madeBytes(const FileBytes& make)
{
    std::vector<unsigned char> bytes;
    make([&bytes](const unsigned char* piece, std::size_t length) { bytes.insert(bytes.end(), piece, piece + length); });
    return bytes;
}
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

// For whoever ends the process on an interrupt: removes every temporary file
// that an unfinished write has made and ends the process at once with the
// status. Safe in a signal handler that interrupts no write.
[[noreturn]] void removeTemporaryFilesAndExit(int status);

#if !defined(_WIN32)
// The signals that end the process through removeTemporaryFilesAndExit (none
// unless someone adds them): each write holds them off its thread while it
// changes the list of temporary files, so that no clean-up finds it half changed.
sigset_t& signalsHeldOffByWrites();
#endif

}  // namespace draw3d

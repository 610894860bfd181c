#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// A file that cannot be read or written; the message names the cause, not the file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Designs larger than this are not read into memory.
constexpr std::size_t kMaxInputBytes = std::size_t(256) << 20;

// The whole of a regular file. Throws FileError.
std::vector<unsigned char> readInputFile(const std::string& path);

// Writes the bytes to a temporary file beside the target and renames it into
// place, so that a failure leaves neither a partial file nor a damaged older
// one. Throws FileError.
void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

// True when both paths name one existing file (through links, say).
bool sameFile(const std::string& a, const std::string& b);

bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// Makes the folder unless it is there already. Throws FileError.
void makeDirectory(const std::string& path);

// Path pieces: "dir/name.ext" gives "dir/", "name" and ".ext".
std::string directoryPart(const std::string& path);
std::string stemPart(const std::string& path);
std::string extensionPart(const std::string& path);

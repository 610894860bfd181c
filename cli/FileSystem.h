#pragma once

#include <string>
#include <vector>

// What the command asks of the file system about the paths it is given,
// behind one interface so that each platform has an implementation of its own.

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
// An existing entry that is itself neither a regular file nor a folder: a
// link (to anything), a device, a pipe, a socket.
bool isLinkOrSpecialFile(const std::string& path);

// The regular file whose name is the path's last part with its ASCII letters
// in any case, in the path's folder: the path itself when it is one, "" for
// none (the first by name when several differ only in case). On Windows,
// whose file systems ignore case, the path when it is a regular file.
std::string fileInAnyCase(const std::string& path);
bool standardOutputIsTerminal();

// Makes the folder, and the folders it is in, unless they are there already. Throws FileError.
void makeDirectory(const std::string& path);

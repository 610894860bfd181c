#pragma once

#include "io/Design.h"

#include <optional>
#include <string>
#include <vector>

// Checks shared by the tests of the readers.

// Reads the bytes as the format that recognition finds for them under this
// file name, which must be the one named.
draw3d::Design readAs(const std::vector<unsigned char>& bytes, const std::string& path, const char* formatName);

struct ExpectedStitch {
    short x;
    short y;
    unsigned kinds;
    unsigned char colour;
};

// Every stitch's place, kinds, colour and display colour.
void expectStitches(const draw3d::Design& design, const std::vector<ExpectedStitch>& expected);

// Every thread's colour, name and code.
void expectThreads(const draw3d::Design& design, const std::vector<ThreadProperty>& expected);

// The error of reading the bytes as the format of this file name; nothing
// (and a test failure) when they read.
std::optional<draw3d::DesignError> readError(const std::vector<unsigned char>& bytes, const std::string& path);

// A file that cannot be read: the message and where it is.
struct ExpectedError {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* message;
    draw3d::DesignError::Where where;
    std::size_t position;
};
void expectErrors(const std::vector<ExpectedError>& cases, const std::string& path);

// A file cut short: it reads, as this format, to this many stitches and this one warning.
struct ExpectedCut {
    const char* what;
    std::vector<unsigned char> bytes;
    std::size_t stitches;
    std::string warning;
};
void expectCuts(const std::vector<ExpectedCut>& cases, const std::string& path, const char* formatName);

// "ends inside a record at byte N; the rest is ignored"
std::string insideRecordAt(std::size_t offset);

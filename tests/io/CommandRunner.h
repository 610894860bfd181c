#pragma once

#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
    // The names in the folder, sorted; hidden files (temporary pictures) included.
    std::vector<std::string> names() const;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

std::vector<unsigned char> readBytes(const std::string& path);
bool fileExists(const std::string& path);

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the draw3d command with these arguments in the folder, standard input empty.
CommandResult runDraw3d(const std::vector<std::string>& arguments, const std::string& folder);

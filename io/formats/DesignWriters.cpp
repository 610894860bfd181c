/*
 * Lists the formats a design can be saved in and finds one by the path's extension alone, there
 * being no content to test before writing. Lookup and message text both read the same table, so a
 * writer added there shows up in both.
 */
#include "io/formats/DesignWriters.h"

#include "io/formats/TextFormat.h"
#include "io/records/FileExtension.h"

namespace draw3d {

DesignWriter dstWriter();
DesignWriter expWriter();
DesignWriter jefWriter();
DesignWriter pesWriter();

namespace {

// Fits the text writer to the table's signature; label and warnings go unused.
std::vector<unsigned char> writeText(const Design& design, const std::string&, std::vector<std::string>&)
{
    const std::string text = writeTextDesign(design);
    return std::vector<unsigned char>(text.begin(), text.end());
}

}  // namespace

const std::vector<DesignWriter>& designWriters()
{
    static const std::vector<DesignWriter> writers = {
        DesignWriter{"TXT", "txt", writeText}, dstWriter(), expWriter(), jefWriter(), pesWriter(),
    };
    return writers;
}

const DesignWriter* findDesignWriter(const std::string& path)
{
    const std::string extension = lowerCaseExtension(path);
    if (extension.empty()) {
        return nullptr;
    }
    for (const DesignWriter& writer : designWriters()) {
        if (extension == writer.extension) {
            return &writer;
        }
    }
    return nullptr;
}

std::string designWriterExtensions()
{
    std::string text;
    const std::vector<DesignWriter>& writers = designWriters();
    for (std::size_t i = 0; i < writers.size(); ++i) {
        // The first case also covers a lone writer. With five, i = 1 to 3 put a comma before the
        // extension and i = 4 puts " or ".
        text += i == 0 ? "" : i + 1 == writers.size() ? " or " : ", ";
        text += std::string(".") + writers[i].extension;
    }
    return text;
}

}  // namespace draw3d

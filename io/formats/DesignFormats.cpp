/*
 * Holds the table of readable formats and picks one for a file, by its content first and its
 * path's extension second. findDesignFormat looks the extension up, then lets the formats that
 * have a recogniser test the bytes. The table is built on the first call and not changed after, so
 * the pointers handed out into it stay valid while the program runs.
 */
#include "io/Design.h"
#include "io/formats/FormatReaders.h"
#include "io/records/FileExtension.h"

namespace draw3d {

const std::vector<DesignFormat>& designFormats()
{
    // Order counts: where several entries share an extension, or recognise bytes that the named
    // format does not, the earliest wins.
    static const std::vector<DesignFormat> formats = {
        dstFormat(),
        expFormat(),
        textFormat(),
        pesFormat(),
        pecFormat(),
        jefFormat(),
        vp3Format(),
        husFormat(),
        vipFormat(),
        pcsFormat(),
        pcqFormat(),
        pcdFormat(),
        pcmFormat(),
        sewFormat(),
        shvFormat(),
        phbFormat(),
        phcFormat(),
        vp4Format(),
        xxxFormat(),
        u01Format(),
        dsbFormat(),
        dszFormat(),
        csvFormat(),
        gcodeFormat(),
#if defined(DRAW3D_IO_WITH_JSON)
        jsonFormat(),
#endif
        toyota10oFormat(),
        toyota100Format(),
        fxyFormat(),
        gtFormat(),
        newFormat(),
        inbFormat(),
        stcFormat(),
        zxyFormat(),
        ksmFormat(),
        tbfFormat(),
        datFormat(),
        stxFormat(),
        emdFormat(),
        broFormat(),
        jpxFormat(),
        tapFormat(),
        exyFormat(),
        mitFormat(),
        zhsFormat(),
        spxFormat(),
        maxFormat(),
        pmvFormat(),
    };
    return formats;
}

namespace {

const DesignFormat* formatByExtension(const std::string& path)
{
    const std::string extension = lowerCaseExtension(path);
    if (extension.empty()) {
        return nullptr;
    }
    for (const DesignFormat& format : designFormats()) {
        for (const std::string& candidate : format.extensions) {
            if (candidate == extension) {
                return &format;
            }
        }
    }
    return nullptr;
}

}  // namespace

const DesignFormat* findDesignFormat(const std::vector<unsigned char>& bytes, const std::string& path)
{
    const DesignFormat* named = formatByExtension(path);
    const DesignFormat* recognised = nullptr;
    for (const DesignFormat& format : designFormats()) {
        if (format.recognises != nullptr && format.recognises(bytes)) {
            // Content that several formats would take is the named one's.
            if (&format == named) {
                return named;
            }
            // Keeps the first match but goes on looking, since the named format may stand later in
            // the table and would win.
            recognised = recognised != nullptr ? recognised : &format;
        }
    }
    // Content outranks the extension: DST bytes under the name a.exp are read as DST unless EXP's
    // own recogniser takes them too. A format without a recogniser, such as DAT, is reached only
    // by its extension. Null means that neither way found one.
    return recognised != nullptr ? recognised : named;
}

}  // namespace draw3d

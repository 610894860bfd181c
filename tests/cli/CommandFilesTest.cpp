/*
 * Runs the draw3d command in scratch folders and checks what a user would see afterwards: the exit
 * status, the message on standard error and the exact set of files left in the folder. A table
 * drives the first test: a case may prepare the folder, then runDraw3d runs the command to its end
 * and listing() reads the folder back. The later tests cover standard output, replacing an
 * existing picture, running without extra threads, and interruption by a signal, which needs
 * RunningCommand because the command must still be busy when the signal arrives. A CommandSetting
 * carries what the arguments cannot, such as the input bytes, a file size limit or a ban on
 * further processes.
 */
#include "api/PictureFormats.h"
#include "io/DesignBytes.h"
#include "support/CommandRunner.h"

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

const std::string kSquare = "0 0\n40 0\n40 40\n0 40\n0 0\n";

// The pictures this build writes, as the command names them.
std::string writtenPictures()
{
    // The expected messages are built from what the library says it can write, so the same table
    // holds for builds with and without WebP or JPEG. With both the text is ".png, .webp or .jpg",
    // with JPEG alone ".png or .jpg", and with neither plain ".png".
    const bool webp = pictureFormatAvailable(PictureFormat::Webp);
    const bool jpeg = pictureFormatAvailable(PictureFormat::Jpeg);
    return std::string(".png") + (webp && jpeg ? ", .webp or .jpg" : webp ? " or .webp" : jpeg ? " or .jpg" : "");
}

std::vector<unsigned char> smallDst()
{
    // Three stitches and an end record. The info command counts the end record too, which is why
    // the standard output test below expects "4 stitches".
    return DstBytes().add(30, 0).add(0, 30).add(-30, 0).end().bytes;
}

// What is in the folder, depth first and sorted: "name" for a file,
// "name/" before a folder's own entries, "name -> target" for a link and
// "name|" for a named pipe. Hidden temporary files show like any other file.
void listInto(const std::string& folder, const std::string& prefix, std::vector<std::string>& entries)
{
    for (const std::string& name : namesIn(folder)) {
        const std::string path = folder + "/" + name;
        // lstat describes a link itself, where stat would follow it. With stat, a link replaced by
        // a plain file would look the same in the listing, and the link case could not tell the
        // two apart.
        struct stat status {};
        ::lstat(path.c_str(), &status);
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
            // readlink adds no terminating zero, so the string is built from the returned length.
            entries.push_back(prefix + name + " -> " + std::string(target, static_cast<std::size_t>(length)));
        } else if (S_ISDIR(status.st_mode)) {
            // The folder gets an entry of its own before its contents, so an empty folder still
            // shows. The case of one design given twice relies on this: it expects "out/" with
            // nothing in it.
            entries.push_back(prefix + name + "/");
            listInto(path, prefix + name + "/", entries);
        } else if (S_ISFIFO(status.st_mode)) {
            entries.push_back(prefix + name + "|");
        } else {
            entries.push_back(prefix + name);
        }
    }
}

std::vector<std::string> listing(const ScratchFolder& scratch)
{
    // Paths are relative to the scratch folder, since the prefix starts empty; the expected lists
    // therefore do not depend on where the folder was made.
    std::vector<std::string> entries;
    listInto(scratch.folder(), "", entries);
    return entries;
}

bool isPng(const std::vector<unsigned char>& bytes)
{
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG ends with its IEND chunk: four length bytes, the four letters of the type and a
    // four-byte checksum. The type therefore lies from 8 to 4 bytes before the end, and a file cut
    // short fails here even though its signature is right. The size test comes first so that
    // neither read leaves the buffer.
    return bytes.size() > 8 && std::equal(std::begin(signature), std::end(signature), bytes.begin()) &&
           std::string(bytes.end() - 8, bytes.end() - 4) == "IEND";
}

// A message that ends in "..." is matched up to there (lists of formats grow).
void expectMessage(const std::string& actual, const std::string& expected, const std::string& what)
{
    const std::string ellipsis = "...";
    // An expected text that is only "..." is compared literally, since the size test asks for at
    // least one character before the dots.
    if (expected.size() > ellipsis.size() && expected.compare(expected.size() - 3, 3, ellipsis) == 0) {
        // Both sides are cut to the length before the dots. If the actual message is shorter,
        // substr returns all of it and the comparison fails as it should.
        EXPECT_EQ(actual.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3)) << what;
    } else {
        EXPECT_EQ(actual, expected) << what;
    }
}

TEST(CommandFiles, EachCaseEndsWithItsStatusMessageAndFiles)
{
    struct Case {
        const char* what;
        // Left empty by cases that start in an empty folder; the loop tests it before the call,
        // because calling an empty std::function throws.
        std::function<void(const ScratchFolder&)> prepare;
        std::vector<std::string> arguments;
        CommandSetting setting;
        // In this table 1 goes with a design or picture that could not be read or written, and 2
        // with a command line that is refused; the messages for 2 end with the hint to try --help.
        int status;
        std::string message;
        std::vector<std::string> files;  // the whole folder afterwards
    };
    // Builds a prepare step from pairs of name and text. A name ending in "/" makes a folder and
    // its text is ignored. The pairs are worked through in order, so a folder has to be listed
    // before the files inside it.
    auto withText = [](std::vector<std::pair<std::string, std::string>> files) {
        // The list is captured by value because the returned function runs long after withText has
        // returned; a reference would dangle by then.
        return [files](const ScratchFolder& scratch) {
            for (const auto& [name, text] : files) {
                if (name.back() == '/') {
                    ::mkdir(scratch.path(name).c_str(), 0777);
                } else {
                    scratch.write(name, text);
                }
            }
        };
    };
    CommandSetting dstOnInput;
    dstOnInput.input = smallDst();
    CommandSetting textThroughPipe;
    textThroughPipe.input = bytesOf(kSquare);
    // The same bytes arrive through a pipe here. Plain stitch text has no mark that tells its
    // format, so one case expects a refusal and the other passes --format txt.
    textThroughPipe.inputThroughPipe = true;
    CommandSetting endlessPipe;
    endlessPipe.inputThroughPipe = true;
    // 256 shifted left by 20 is 268,435,456, the largest size a design may have; one more zero
    // byte is the smallest input that must be refused.
    endlessPipe.zerosAfterInput = (std::size_t(256) << 20) + 1;
    CommandSetting terminalOutput;
    terminalOutput.outputToTerminal = true;
    CommandSetting smallFiles;
    // The last case draws 400x400 pixels with random variation so that its picture passes 2000
    // bytes. The write then fails part-way, and the listing must show neither a partial picture
    // nor a temporary file.
    smallFiles.fileSizeLimit = 2000;
    // 251 letters and ".txt" or ".png" make 255 bytes, the usual limit for one file name. A
    // temporary name made by adding anything to the picture's name would be too long, so these
    // cases fail if the command builds one that way.
    const std::string longName(251, 'n');
    // The same 255 bytes, but with the long name given by -o instead of taken from the input: 251
    // letters and ".png".
    const std::string longestName(255 - 4, 'l');

    // Order within a case: what it shows, how the folder is prepared, the arguments, the setting,
    // the exit status, the message and the whole listing afterwards. Input files must be repeated
    // in the listing, since it is compared in full.
    const std::vector<Case> cases = {
        {"two inputs of one name in different folders keep their folder in the picture's name",
         withText({{"d1/", ""}, {"d2/", ""}, {"d1/x.txt", kSquare}, {"d2/x.txt", kSquare}}),
         {"render", "d1/x.txt", "d2/x.txt", "-o", "out"}, {}, 0, "draw3d: 2 of 2 designs rendered\n",
         {"d1/", "d1/x.txt", "d2/", "d2/x.txt", "out/", "out/d1-x.txt.png", "out/d2-x.txt.png"}},
        {"a name that runs out of folders keeps the shorter name",
         withText({{"a/", ""}, {"a/x.txt", kSquare}, {"x.txt", kSquare}, {"x.exp", "\x14\x14\x14\x14"}}),
         {"render", "a/x.txt", "x.txt", "x.exp", "-o", "out"}, {}, 0, "draw3d: 3 of 3 designs rendered\n",
         {"a/", "a/x.txt", "out/", "out/a-x.txt.png", "out/x.exp.png", "out/x.txt.png", "x.exp", "x.txt"}},
        {"one design given twice is refused before anything is drawn", withText({{"x.txt", kSquare}}),
         {"render", "x.txt", "./x.txt", "-o", "out"}, {}, 2,
         "draw3d: x.txt and ./x.txt would both be drawn to out/x.txt.png; give each design once, or render them "
         "into different folders\ntry 'draw3d --help'\n",
         {"out/", "x.txt"}},
        {"pictures beside their inputs meet however the folder is written",
         withText({{"d/", ""}, {"d/x.txt", kSquare}, {"d/x.TXT", kSquare}}),
         {"render", "d/x.txt", "./d/x.TXT"}, {}, 0, "draw3d: 2 of 2 designs rendered\n",
         {"d/", "d/x.TXT", "d/x.TXT.png", "d/x.txt", "d/x.txt.png"}},
        {"several designs and -o naming a picture", withText({{"a.txt", kSquare}, {"b.txt", kSquare}}),
         {"render", "a.txt", "b.txt", "-o", "all.png"}, {}, 2,
         "draw3d: -o all.png: with several designs -o names a folder, not a picture\ntry 'draw3d --help'\n",
         {"a.txt", "b.txt"}},
        {"-o ending in a slash is a folder, made when missing", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", "pictures/"}, {}, 0, "", {"a.txt", "pictures/", "pictures/a.png"}},
        {"-o makes the folders on the way", withText({{"a.txt", kSquare}}), {"render", "a.txt", "-o", "new/deeper/"},
         {}, 0, "", {"a.txt", "new/", "new/deeper/", "new/deeper/a.png"}},
        {"-o cannot make a folder inside a file", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", "a.txt/deeper/"}, {}, 2,
         "draw3d: -o a.txt/deeper/: cannot make the folder: Not a directory\ntry 'draw3d --help'\n", {"a.txt"}},
        {"a picture the command cannot write", withText({{"a.txt", kSquare}}), {"render", "a.txt", "-o", "a.gif"}, {},
         2, "draw3d: -o a.gif: draw3d writes " + writtenPictures() + " pictures; name the picture so\ntry 'draw3d --help'\n",
         {"a.txt"}},
        {"a picture without an extension is refused: it may be meant for a folder", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", "pictures"}, {}, 2,
         "draw3d: -o pictures: name the picture " + writtenPictures() +
             " (or give --format), or end a new folder's name in /\ntry 'draw3d --help'\n",
         {"a.txt"}},
        {"a file without an extension is kept", withText({{"a.txt", kSquare}, {"notes", "old"}}),
         {"render", "a.txt", "-o", "notes"}, {}, 2,
         "draw3d: -o notes: name the picture " + writtenPictures() +
             " (or give --format), or end a new folder's name in /\ntry 'draw3d --help'\n",
         {"a.txt", "notes"}},
        {"the built-in design to a name without an extension", {}, {"demo", "-o", "demo"}, {}, 2,
         "draw3d: -o demo: name the picture " + writtenPictures() +
             " (or give --format), or end a new folder's name in /\ntry 'draw3d --help'\n",
         {}},
        {"a name without an extension is written as --format says", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", "picture", "--format", "png"}, {}, 0, "", {"a.txt", "picture"}},
        {"a picture whose name says another format than --format", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", "a.webp", "--format", "png"}, {}, 2,
         "draw3d: -o a.webp: --format png writes PNG; name the picture .png\ntry 'draw3d --help'\n", {"a.txt"}},
        {"a quality for a PNG", withText({{"a.txt", kSquare}}), {"render", "a.txt", "--quality", "80"}, {}, 2,
         "draw3d: --quality applies to WebP and JPEG pictures, not to PNG\ntry 'draw3d --help'\n", {"a.txt"}},
        {"a link is written through to its target",
         [](const ScratchFolder& scratch) {
             // The target is named relative to the link, so it resolves inside the scratch folder.
             // The listing must still show link.png as a link; had the command renamed a new file
             // over it, the entry would read plain "link.png".
             scratch.write("a.txt", kSquare);
             scratch.write("real.png", std::string("old"));
             ::symlink("real.png", scratch.path("link.png").c_str());
         },
         {"render", "a.txt", "-o", "link.png"}, {}, 0, "", {"a.txt", "link.png -> real.png", "real.png"}},
        {"a design on standard input", {}, {"render", "-", "-o", "out.png"}, dstOnInput, 0, "", {"out.png"}},
        {"stitch text through a pipe needs --format", {}, {"render", "-", "-o", "out.png"}, textThroughPipe, 1,
         "draw3d: standard input: unknown format: its content does not say; give --format with one of ...",
         {}},
        {"stitch text through a pipe with --format", {}, {"render", "-", "--format", "txt", "-o", "out.png"},
         textThroughPipe, 0, "", {"out.png"}},
        {"standard input without -o", {}, {"render", "-"}, dstOnInput, 2,
         "draw3d: a design from standard input needs -o naming its picture (or -o - for standard output)\n"
         "try 'draw3d --help'\n",
         {}},
        {"a picture to a terminal", withText({{"a.txt", kSquare}}), {"render", "a.txt", "-o", "-"}, terminalOutput,
         2,
         "draw3d: -o -: standard output is a terminal; send the picture to a file or a pipe\n"
         "try 'draw3d --help'\n",
         {"a.txt"}},
        {"a pipe past the size a design may have", {}, {"info", "-"}, endlessPipe, 1,
         "draw3d: standard input: is more than 268,435,456 bytes, too large for a design (at most 268,435,456 "
         "bytes)\n",
         {}},
        {"a device is refused at once", {}, {"render", "/dev/zero", "-o", "out.png"}, {}, 1,
         "draw3d: /dev/zero: is a device, not a design file\n", {}},
        {"a named pipe that no one writes does not keep the command waiting",
         [](const ScratchFolder& scratch) { ::mkfifo(scratch.path("in.dst").c_str(), 0666); },
         {"render", "in.dst", "-o", "out.png"}, {}, 1,
         "draw3d: in.dst: read as DST: too short to hold the 512-byte DST header (at byte 0)\n", {"in.dst|"}},
        {"a named pipe that no one reads does not keep the command waiting",
         [](const ScratchFolder& scratch) {
             // The design is valid, so the pipe called out.png is the only obstacle. Opening a
             // pipe for writing normally blocks until a reader comes; the command has to report
             // the pipe instead of hanging the test.
             scratch.write("a.txt", kSquare);
             ::mkfifo(scratch.path("out.png").c_str(), 0666);
         },
         {"render", "a.txt", "-o", "out.png"}, {}, 1, "draw3d: out.png: is a pipe that no one reads\n",
         {"a.txt", "out.png|"}},
        {"a missing output folder is reported before the input is read", {},
         {"render", "gone.dst", "-o", "no/such/a.png"}, {}, 1,
         "draw3d: no/such/a.png: cannot create a file in the folder: No such file or directory\n", {}},
        {"an output folder that is a file", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", "a.txt/a.png"}, {}, 1,
         "draw3d: a.txt/a.png: cannot create a file in the folder: Not a directory\n", {"a.txt"}},
        {"control characters in names are escaped", {}, {"render", "bad\nname\x1b[2J.dst", "-o", "out.png"}, {}, 1,
         "draw3d: bad\\x0aname\\x1b[2J.dst: cannot open: No such file or directory\n", {}},
        {"bytes that are not UTF-8 are escaped, UTF-8 is kept", {}, {"info", "caf\xc3\xa9\xff.dst"}, {}, 1,
         "draw3d: caf\xc3\xa9\\xff.dst: cannot open: No such file or directory\n", {}},
        {"a picture name of 255 bytes", withText({{longName + ".txt", kSquare}}), {"render", longName + ".txt"}, {}, 0,
         "", {longName + ".png", longName + ".txt"}},
        {"a picture name of 255 bytes given by -o", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", longestName + ".png"}, {}, 0, "", {"a.txt", longestName + ".png"}},
        {"a write past the file size limit leaves nothing", withText({{"a.txt", kSquare}}),
         {"render", "a.txt", "-o", "out.png", "--size", "400x400", "--random-variation"}, smallFiles, 1,
         "draw3d: out.png: cannot write: File too large\n", {"a.txt"}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that files from one case cannot show up in the listing of
        // the next.
        ScratchFolder scratch;
        if (c.prepare) {
            c.prepare(scratch);
        }
        const CommandResult result = runDraw3d(c.arguments, scratch.folder(), c.setting);
        // EXPECT rather than ASSERT, so one failing case does not hide those after it; the case's
        // description is printed to tell which row failed.
        EXPECT_EQ(result.status, c.status) << c.what;
        expectMessage(result.err, c.message, c.what);
        // Comparing the whole listing also catches files that should not be there, such as a
        // temporary file left after an error.
        EXPECT_EQ(listing(scratch), c.files) << c.what;
    }
}

TEST(CommandFiles, StandardOutputCarriesThePictureOrTheText)
{
    ScratchFolder scratch;
    scratch.write("a.dst", smallDst());
    const CommandResult picture = runDraw3d({"render", "a.dst", "-o", "-"}, scratch.folder());
    EXPECT_EQ(picture.status, 0) << picture.err;
    // The captured output must start with the PNG signature and end with IEND, so a message mixed
    // in before or after the picture would fail the test.
    EXPECT_TRUE(isPng(bytesOf(picture.out)));
    const CommandResult text = runDraw3d({"convert", "a.dst", "-"}, scratch.folder());
    EXPECT_EQ(text.status, 0) << text.err;
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(text.out.rfind("# draw3d stitch text", 0), 0u) << text.out;
    // Here the picture goes to a path that happens to lead to standard output, not to "-". Writing
    // a temporary file and renaming it would put the picture in /dev instead of in the stream.
    const CommandResult device = runDraw3d({"render", "a.dst", "-o", "/dev/stdout"}, scratch.folder());
    EXPECT_EQ(device.status, 0) << device.err;
    EXPECT_TRUE(isPng(bytesOf(device.out))) << "a link to standard output is written through";
    struct stat status {};
    // lstat is needed again: it shows whether the link itself survived, where stat would report
    // whatever it points to.
    EXPECT_TRUE(::lstat("/dev/stdout", &status) == 0 && S_ISLNK(status.st_mode)) << "/dev/stdout is still a link";
    CommandSetting input;
    input.input = smallDst();
    const CommandResult info = runDraw3d({"info", "-"}, scratch.folder(), input);
    EXPECT_EQ(info.out.rfind("standard input: DST, 4 stitches\n", 0), 0u) << info.out << info.err;
    // None of the four commands may leave a file, so the input is the only entry.
    EXPECT_EQ(listing(scratch), std::vector<std::string>{"a.dst"});
}

TEST(CommandFiles, ReplacingAPictureKeepsItsPermissionsAndOwner)
{
    ScratchFolder scratch;
    scratch.write("a.txt", kSquare);
    scratch.write("a.png", std::string("old"));
    ::chmod(scratch.path("a.png").c_str(), 0640);
    struct stat before {};
    // Taken before the chown below, so that without root the owner and group to expect are those
    // the file was created with.
    ASSERT_EQ(::stat(scratch.path("a.png").c_str(), &before), 0);
    // Owned by another user, as root finds a user's picture.
    const bool asRoot = ::getuid() == 0 && ::chown(scratch.path("a.png").c_str(), 4321, 4321) == 0;
    // Without -o the picture goes beside its input as a.png, which is the file prepared above.
    ASSERT_EQ(runDraw3d({"render", "a.txt"}, scratch.folder()).status, 0);
    struct stat status {};
    ASSERT_EQ(::stat(scratch.path("a.png").c_str(), &status), 0);
    // The mask keeps the permission bits along with set-user-ID, set-group-ID and sticky, and
    // drops the file type that st_mode also holds.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, asRoot ? 4321u : before.st_uid);
    EXPECT_EQ(status.st_gid, asRoot ? 4321u : before.st_gid);
    // Shows that the picture really was replaced; without this, a command that left the old file
    // alone would pass the checks above.
    EXPECT_TRUE(isPng(readBytes(scratch.path("a.png"))));
}

TEST(CommandFiles, ABatchGoesOnWithTheThreadsItCanStart)
{
    ScratchFolder scratch;
    // Four jobs are asked for but there are three designs, so the warning below counts "1 of 3
    // jobs".
    std::vector<std::string> arguments = {"render", "-j", "4"};
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        scratch.write(name, kSquare);
        arguments.push_back(name);
    }
    // A non-empty answer is the reason why the restriction cannot be set up here. The test is then
    // skipped, since the run would say nothing about a shortage of threads.
    if (const std::string why = whyOneProcessCannotRun(scratch.folder()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    CommandSetting setting;
    setting.oneProcessOnly = true;
    const CommandResult result = runDraw3d(arguments, scratch.folder(), setting);
    EXPECT_EQ(result.status, 0) << result.err;
    // The shortage is a warning, not an error: the status stays 0 and the three pictures are still
    // drawn.
    EXPECT_EQ(result.err, "draw3d: warning: only 1 of 3 jobs could be started; going on with 1\n"
                          "draw3d: 3 of 3 designs rendered\n");
    EXPECT_EQ(listing(scratch), (std::vector<std::string>{"a.png", "a.txt", "b.png", "b.txt", "c.png", "c.txt"}));
}

// One design with jobs to spare draws its picture on threads; when none can
// be started the caller's thread does all of it, to the same file.
TEST(CommandFiles, APictureWithoutTheThreadsItAsksForIsTheSame)
{
    ScratchFolder scratch;
    std::string design;
    for (int i = 0; i < 600; ++i) {
        // Scatters 600 points over 200 by 180 units without a random source: point 1 is 37 53, and
        // point 6 is 22 138 because 222 and 318 wrap round. The long crossing lines give the
        // threads plenty of picture to share.
        design += std::to_string((i * 37) % 200) + " " + std::to_string((i * 53) % 180) + "\n";
    }
    scratch.write("walk.txt", design);
    const std::vector<std::string> common = {"render", "walk.txt", "--size", "300x240"};
    std::vector<std::string> alone = common;
    alone.insert(alone.end(), {"-j", "1", "-o", "alone.png"});
    std::vector<std::string> asked = common;
    asked.insert(asked.end(), {"-j", "4", "-o", "asked.png"});
    // The reference picture is drawn without the restriction and with one job, before the check
    // that may skip the test.
    ASSERT_EQ(runDraw3d(alone, scratch.folder()).status, 0);
    if (const std::string why = whyOneProcessCannotRun(scratch.folder()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    CommandSetting setting;
    setting.oneProcessOnly = true;
    const CommandResult result = runDraw3d(asked, scratch.folder(), setting);
    EXPECT_EQ(result.status, 0) << result.err;
    // Bytes are compared, not just pixels, so the two runs must also encode the picture alike.
    EXPECT_EQ(readBytes(scratch.path("asked.png")), readBytes(scratch.path("alone.png")));
}

TEST(CommandFiles, AnInterruptedBatchLeavesNoTemporaryFile)
{
    struct Case {
        int signal;
        // The shell's convention of 128 plus the signal's number: SIGINT is 2 and gives 130,
        // SIGTERM is 15 and gives 143.
        int status;
        bool threads;  // false: the system allows no thread, not even one to wait for the signal
    };
    // The case without threads stands last because GTEST_SKIP returns from the whole test; the two
    // before it have run by then.
    for (const Case c : {Case{SIGINT, 130, true}, Case{SIGTERM, 143, true}, Case{SIGINT, 130, false}}) {
        ScratchFolder scratch;
        std::vector<std::string> arguments = {"render", "-j", "3", "--size", "1500x1500", "-o", "out"};
        for (int i = 0; i < 200; ++i) {
            const std::string name = "d" + std::to_string(i) + ".txt";
            // The second point moves with i, from 50 90 in d0.txt to 249 90 in d199.txt, so the
            // designs differ. 200 pictures of 1500x1500 pixels keep the batch busy long enough to
            // be interrupted.
            scratch.write(name, "0 0\n" + std::to_string(50 + i) + " 90\n90 0\n0 90\n");
            arguments.push_back(name);
        }
        if (const std::string why = whyOneProcessCannotRun(scratch.folder()); !c.threads && !why.empty()) {
            GTEST_SKIP() << "the case without threads: " << why;
        }
        CommandSetting setting;
        setting.oneProcessOnly = !c.threads;
        // Starts the command and returns while it runs; wait() below collects the result.
        RunningCommand command(arguments, scratch.folder(), setting);
        // Interrupt once the first pictures are written and others are under way.
        const ScratchFolder& folder = scratch;
        auto isPicture = [](const std::string& name) {
            // Finished pictures are named out/d0.png and so on. The prefix leaves out hidden
            // temporary files, and the size test keeps the offset name.size() - 4 from wrapping
            // round.
            return name.rfind("out/d", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        };
        // Up to 3000 looks with 10 ms between them, about 30 seconds at least. If two pictures
        // have not appeared by then the signal is sent anyway and the checks below decide.
        for (int tries = 0; tries < 3000; ++tries) {
            const std::vector<std::string> names = listing(folder);
            if (std::count_if(names.begin(), names.end(), isPicture) >= 2) {
                break;
            }
            ::usleep(10000);
        }
        command.signal(c.signal);
        const CommandResult result = command.wait();
        EXPECT_EQ(result.status, c.status) << result.err;
        std::size_t pictures = 0;
        for (const std::string& name : listing(scratch)) {
            // Hidden names in the output folder are taken as temporary files; the pictures
            // themselves start with "d".
            EXPECT_NE(name.rfind("out/.", 0), 0u) << "a temporary file is left: " << name;
            if (isPicture(name)) {
                // A picture under its final name must be complete, even if the signal came while
                // others were being written.
                EXPECT_TRUE(isPng(readBytes(scratch.path(name)))) << name << " is whole";
                ++pictures;
            }
        }
        EXPECT_GE(pictures, 1u) << "the pictures written before the signal stay";
        // Fewer than 200 proves that the signal cut the batch short; a batch that had finished
        // would make the other checks meaningless.
        EXPECT_LT(pictures, 200u) << "the batch was still running";
    }
}

}  // namespace

/*
 * Rebuilds a design's thread list while walking its stitches once, looking up a thread's index at
 * the start of each block and writing it into the stitches that follow.
 */
#include "io/threads/ColourBlocks.h"

#include <cstddef>

namespace draw3d {

namespace {

bool sameThread(const ThreadProperty& a, const ThreadProperty& b)
{
    return a.getColour() == b.getColour() && a.getName() == b.getName() && a.getCode() == b.getCode();
}

unsigned char threadIndex(std::vector<ThreadProperty>& threads, const ThreadProperty& thread)
{
    for (std::size_t i = 0; i < threads.size(); ++i) {
        if (sameThread(threads[i], thread)) {
            return static_cast<unsigned char>(i);
        }
    }
    // Tested only after the search, so with 256 threads listed a known one is still found.
    if (threads.size() == 256) {
        throw DesignError("the design uses more than 256 different threads");
    }
    threads.push_back(thread);
    return static_cast<unsigned char>(threads.size() - 1);
}

}  // namespace

void assignBlockThreads(Design& design, const std::vector<ThreadProperty>& blockThreads)
{
    // Leaves the design as it was, and keeps the modulo below from dividing by zero.
    if (blockThreads.empty()) {
        return;
    }
    design.threads.clear();
    std::size_t block = 0;
    unsigned char colour = threadIndex(design.threads, blockThreads[0]);
    for (VStitch& stitch : design.stitches) {
        // The colour change itself already takes the new block's thread. With two threads, block 2
        // returns to blockThreads[0].
        if (stitch.isColorChange()) {
            ++block;
            colour = threadIndex(design.threads, blockThreads[block % blockThreads.size()]);
        }
        stitch.setColor(colour);
        stitch.setDisplayColor(colour);
    }
}

}  // namespace draw3d

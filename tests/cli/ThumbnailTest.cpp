#include "look/LinearLight.h"
#include "support/CommandRunner.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

double meanLinearLight(const DrawBuffer& picture)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const _DRAWRGBAQUAD p = picture.getPixels()[i];
        sum += LinearLight::fromByte(p.red) + LinearLight::fromByte(p.green) + LinearLight::fromByte(p.blue);
    }
    return sum / (3.0 * LinearLight::kOne * static_cast<double>(picture.pixelCount()));
}

}  // namespace

// A thumbnail is as light as the full-size picture: supersampled, the thread
// is drawn at its true width instead of the least width on screen. (The
// default margin is the same share of either picture.)
TEST(SampleThumbnails, AreAsLightAsTheFullSizePicture)
{
    const char* folder = std::getenv("DRAW3D_SAMPLES");
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << "DRAW3D_SAMPLES names no folder of sample designs";
    }
    int measured = 0;
    for (const char* name : {"vp3_pembroider_tsp-bw.vp3", "dst_em_geometric_objects.dst"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(folder) + "/" + name;
        if (!fileExists(path)) {
            continue;
        }
        ScratchFolder scratch;
        const CommandResult full = runDraw3d({"render", path, "-o", "full.png"}, scratch.folder());
        ASSERT_EQ(full.status, 0) << full.err;
        const CommandResult thumbnail = runDraw3d(
            {"render", path, "--width", "256", "--supersample", "auto", "-o", "thumb.png"},
            scratch.folder());
        ASSERT_EQ(thumbnail.status, 0) << thumbnail.err;
        const double fullLight = meanLinearLight(readPngForTest(scratch.path("full.png")));
        const double thumbnailLight = meanLinearLight(readPngForTest(scratch.path("thumb.png")));
        EXPECT_NEAR(thumbnailLight / fullLight, 1.0, 0.03) << thumbnailLight << " against " << fullLight;
        ++measured;
    }
    if (measured == 0) {
        GTEST_SKIP() << "neither sample design is in " << folder;
    }
}

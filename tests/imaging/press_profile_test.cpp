#include "imaging/colour/press_profile.h"

#include <memory>

#include <gtest/gtest.h>
#include <lcms2.h>

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using OwnedProfile = std::unique_ptr<void, ProfileCloser>;

// Little CMS reads the made profile back as what it is meant to be: an
// output profile from CMYK to Lab with a perceptual table, on paper a
// little darker and bluer than the PCS white.
TEST(PressProfile, ReadsBackAsACmykOutputProfile) {
    const ByteView bytes = pressProfile();
    ASSERT_FALSE(bytes.empty());
    const OwnedProfile profile(cmsOpenProfileFromMem(bytes.data, static_cast<cmsUInt32Number>(bytes.size)));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(profile.get()), cmsSigOutputClass);
    EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigCmykData);
    EXPECT_EQ(cmsGetPCS(profile.get()), cmsSigLabData);
    EXPECT_TRUE(cmsIsIntentSupported(profile.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT));
    const auto* paper = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
    ASSERT_NE(paper, nullptr);
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, paper);
    EXPECT_GT(lab.L, 90);
    EXPECT_LT(lab.L, 100);
    EXPECT_LT(lab.b, 0);
}

TEST(PressProfile, IsMadeOnce) {
    const ByteView first = pressProfile();
    const ByteView second = pressProfile();
    EXPECT_EQ(first.data, second.data);
    EXPECT_EQ(first.size, second.size);
}

}  // namespace

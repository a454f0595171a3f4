#include "imaging/colour/press_profile.h"

#include <array>
#include <memory>
#include <utility>

#include <lcms2.h>

#include "app/bytes.h"

// The press modelled
//
// Colours are CIE Lab (D50) as measured on the printed sheet: rounded,
// typical values of the process inks printed solid on coated stock, and of
// their overprints. Cyan, magenta and yellow mix by the Neugebauer model:
// a spot of the print is paper, one ink, or an overprint of two or three,
// each covering the share of the spot that its inks' dot areas leave it
// (the areas treated as independent, as for screens at different angles),
// and the spot reflects the sum of their XYZ weighted by those shares.
// Black is a near-neutral filter laid over that mixture: where it prints,
// it multiplies each of X, Y and Z by what black alone reflects of the
// paper's. Every dot prints larger than its nominal area (dot gain), most
// in the midtones: 15 points at 50%, nothing at 0% and 100%.
//
// The table holds colours relative to the paper (paper white as the PCS
// white, each of X, Y and Z scaled as the ICC's relative colorimetry
// does), so that unprinted paper converts to white; the media white point
// tag keeps the paper's own colour.

namespace {

struct Lab {
    double lightness, a, b;
};

constexpr Lab paperLab{95, 0, -2};

// Indexed by the inks printed: 1 cyan, 2 magenta, 4 yellow, added.
constexpr std::array<Lab, 8> overprintLabs{{
    paperLab,
    {55, -37, -50},  // cyan
    {48, 74, -3},    // magenta
    {24, 22, -46},   // cyan and magenta: blue
    {89, -5, 93},    // yellow
    {50, -65, 27},   // cyan and yellow: green
    {47, 68, 48},    // magenta and yellow: red
    {23, 0, 0},      // all three: a dark, near-neutral grey
}};

constexpr Lab blackLab{16, 0, 0};

// Dot gain: the printed area of a dot of the nominal one, both 0 to 1.
double printedArea(double nominal) { return nominal + 0.6 * nominal * (1 - nominal); }

// The CLUT's grid: as many points on each ink as Little CMS itself uses
// for CMYK tables.
constexpr cmsUInt32Number gridPoints = 17;

using Tristimulus = std::array<double, 3>;  // X, Y, Z

Tristimulus xyzOf(const Lab& colour) {
    const cmsCIELab lab{colour.lightness, colour.a, colour.b};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    return {xyz.X, xyz.Y, xyz.Z};
}

// The press's colours in the form the model mixes them: the overprints
// relative to the paper, and black as the share of the paper's light it
// leaves.
struct PressColours {
    std::array<Tristimulus, 8> overprints;
    Tristimulus blackFilter;
};

PressColours pressColours() {
    const Tristimulus paper = xyzOf(paperLab);
    const cmsCIEXYZ* white = cmsD50_XYZ();
    const Tristimulus pcsWhite{white->X, white->Y, white->Z};
    PressColours colours{};
    for (std::size_t inks = 0; inks < overprintLabs.size(); ++inks) {
        const Tristimulus measured = xyzOf(overprintLabs[inks]);
        for (int i = 0; i < 3; ++i) colours.overprints[inks][i] = measured[i] / paper[i] * pcsWhite[i];
    }
    const Tristimulus black = xyzOf(blackLab);
    for (int i = 0; i < 3; ++i) colours.blackFilter[i] = black[i] / paper[i];
    return colours;
}

// One grid point of the table: ink amounts (0 none, 65535 solid) in, Lab
// relative to the paper out, in the ICC's 16-bit encoding.
cmsInt32Number samplePress(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto& colours = *static_cast<const PressColours*>(cargo);
    std::array<double, 4> area{};
    for (std::size_t ink = 0; ink < area.size(); ++ink) area[ink] = printedArea(in[ink] / 65535.0);
    Tristimulus mixed{};
    for (std::size_t inks = 0; inks < colours.overprints.size(); ++inks) {
        double share = 1;
        for (std::size_t ink = 0; ink < 3; ++ink) share *= (inks >> ink & 1) != 0 ? area[ink] : 1 - area[ink];
        for (int i = 0; i < 3; ++i) mixed[i] += share * colours.overprints[inks][i];
    }
    const double black = area[3];
    for (int i = 0; i < 3; ++i) mixed[i] *= 1 - black + black * colours.blackFilter[i];
    const cmsCIEXYZ xyz{mixed[0], mixed[1], mixed[2]};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using OwnedProfile = std::unique_ptr<void, ProfileCloser>;
using OwnedPipeline = std::unique_ptr<cmsPipeline, decltype(&cmsPipelineFree)>;
using OwnedStage = std::unique_ptr<cmsStage, decltype(&cmsStageFree)>;

// Appends the stage to the pipeline, which owns it from then on; nothing
// when the stage could not be made.
bool append(cmsPipeline* pipeline, OwnedStage stage) {
    if (stage == nullptr) return false;
    // At the end of a pipeline the stage is always linked in, even when the
    // call then finds the channel counts wrong.
    return cmsPipelineInsertStage(pipeline, cmsAT_END, stage.release()) != FALSE;
}

// The AToB0 pipeline in the form version 4 tables take: curves (identity
// here), the table, curves.
OwnedPipeline pressToLab() {
    OwnedPipeline pipeline(cmsPipelineAlloc(nullptr, 4, 3), cmsPipelineFree);
    if (pipeline == nullptr) return pipeline;
    OwnedStage table(cmsStageAllocCLut16bit(nullptr, gridPoints, 4, 3, nullptr), cmsStageFree);
    PressColours colours = pressColours();
    if (table == nullptr || !cmsStageSampleCLut16bit(table.get(), samplePress, &colours, 0) ||
        !append(pipeline.get(), OwnedStage(cmsStageAllocToneCurves(nullptr, 4, nullptr), cmsStageFree)) ||
        !append(pipeline.get(), std::move(table)) ||
        !append(pipeline.get(), OwnedStage(cmsStageAllocToneCurves(nullptr, 3, nullptr), cmsStageFree))) {
        pipeline.reset();
    }
    return pipeline;
}

Bytes savedProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size)) return {};
    Bytes bytes = Bytes::tryOfSize(size);
    if (bytes.empty() || !cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
    return bytes;
}

Bytes makePressProfile() {
    const OwnedProfile profile(cmsCreateProfilePlaceholder(nullptr));
    const OwnedPipeline toLab = pressToLab();
    if (profile == nullptr || toLab == nullptr) return {};
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
    cmsSetColorSpace(profile.get(), cmsSigCmykData);
    cmsSetPCS(profile.get(), cmsSigLabData);
    const Tristimulus paper = xyzOf(paperLab);
    const cmsCIEXYZ mediaWhite{paper[0], paper[1], paper[2]};
    if (!cmsWriteTag(profile.get(), cmsSigAToB0Tag, toLab.get()) ||
        !cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, &mediaWhite)) {
        return {};
    }
    return savedProfile(profile.get());
}

}  // namespace

ByteView pressProfile() {
    static const Bytes profile = makePressProfile();
    return profile.view();
}

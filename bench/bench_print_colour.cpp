// A CMYK print through a press profile (Ghostscript's default CMYK profile, as the system
// ships it) against the RGB print of the same job, 8 inches at 1200 DPI (69 megapixels), in
// the same run: the two alternate for
// seven pairs so that a busy machine slows both alike. Reports each one's median and best
// rate in print megapixels a second, and the CMYK print's share of the RGB rate in each pair,
// median and lowest (the aim is at least 0.5), with the machine's load before and after.
#include "doz/print/ProductionJob.h"
#include "doz/store/ViewsPackage.h"

#include "BenchViews.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vx_doz;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 900;
constexpr int kViews = 8;
constexpr float kInches = 8.0f;
constexpr float kDpi = 1200.0f;
constexpr float kLpi = 60.0f;
constexpr int kPairs = 7;
const char* const kPressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

class Views : public BenchViews {
public:
    Views() : BenchViews("bench_print_colour_", kWidth, kHeight, kViews) {}
};

// Seconds for one print, with or without the press profile.
double printOnce(Views& views, const std::string& profile)
{
    ProductionParams params;
    params.SetWidthInches(kInches);
    params.SetDpi(kDpi);
    params.SetLpi(kLpi);
    params.SetFinalImageFullName(views.output().string());
    params.SetOutputProfilePath(profile);
    const auto start = std::chrono::steady_clock::now();
    ProductionJob job;
    job.SetViewsPackage(&views.package());
    job.SetProductionParams(params);
    if (job.WriteFinalImageToFile())
        throw std::runtime_error(job.GetLastErrorText());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove(views.output());
    return seconds;
}

// The load averages over 1, 5 and 15 minutes, as uptime shows them: on a shared machine they
// say how far the rates can be trusted.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return in ? one + " " + five + " " + fifteen : "unknown";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    if (!fs::exists(kPressProfile)) {
        std::printf("skipped: %s is not installed (package libgs-common)\n", kPressProfile);
        return 0;
    }
    Views views;
    const double megapixels = double(kInches * kDpi) * double(kInches * kDpi) * kHeight / kWidth / 1e6;
    std::vector<double> rgb, cmyk, shares;
    const std::string loadBefore = loadAverage();
    printOnce(views, "");  // warms the caches and the page cache of the views
    for (int i = 0; i < kPairs; ++i) {
        rgb.push_back(megapixels / printOnce(views, ""));
        cmyk.push_back(megapixels / printOnce(views, kPressProfile));
        shares.push_back(cmyk.back() / rgb.back());
    }
    std::printf("print of %.1f megapixels, %d pairs\n", megapixels, kPairs);
    std::printf("RGB (sRGB tagged)   median %7.2f Mpx/s  best %7.2f Mpx/s\n", median(rgb),
                *std::max_element(rgb.begin(), rgb.end()));
    std::printf("CMYK (press ICC)    median %7.2f Mpx/s  best %7.2f Mpx/s\n", median(cmyk),
                *std::max_element(cmyk.begin(), cmyk.end()));
    std::printf("CMYK / RGB by pair  median %.2f  lowest %.2f (aim: at least 0.50)\n", median(shares),
                *std::min_element(shares.begin(), shares.end()));
    std::printf("load average        before %s  after %s\n", loadBefore.c_str(), loadAverage().c_str());
    return 0;
}

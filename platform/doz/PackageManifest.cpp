/*
 * Writes and reads a package manifest as JSON: a format tag, a version, the package type, image
 * format, view size and depths, the production settings, and the list of views. Parsing builds a
 * local manifest and assigns it to `out` only once every check passes, so a failure leaves `out`
 * as it was, with the first problem in `why`. Keys added later are optional and keep their
 * defaults when absent, while serialize writes all of them.
 */
#include "doz/PackageManifest.h"

#include "doz/PackageFiles.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <set>

namespace vx_doz {

using nlohmann::json;

namespace {
// The "format" value must equal this exactly for a text to count as a manifest.
constexpr const char* kMagic = "vx_doz views package";
// Caps every path string a manifest may carry.
constexpr size_t kMaxPathBytes = 4096;

// JSON has no NaN or infinity; an unset or invalid setting is written as null and read
// back as NaN so that the interlacer, not the loader, reports it.
json numberOrNull(double value)
{
    return std::isfinite(value) ? json(value) : json(nullptr);
}

// A missing key fails, but null is accepted and read as NaN: "dpi": null gives a NaN dpi for the
// interlacer to report.
bool readNumber(const json& object, const char* key, double& out, std::string& why)
{
    auto it = object.find(key);
    if (it == object.end()) {
        why = std::string("missing \"") + key + "\"";
        return false;
    }
    if (it->is_null()) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (!it->is_number()) {
        why = std::string("\"") + key + "\" is not a number";
        return false;
    }
    out = it->get<double>();
    return true;
}

// Only JSON integers pass, so 300.0 is refused; the range is checked as 64 bits before narrowing,
// so 5000000000 is reported rather than wrapped.
bool readInt(const json& object, const char* key, int low, int high, int& out, std::string& why)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        why = std::string("missing or non-integer \"") + key + "\"";
        return false;
    }
    auto value = it->get<int64_t>();
    if (value < low || value > high) {
        why = std::string("\"") + key + "\" = " + std::to_string(value) + " is out of range " +
              std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    out = int(value);
    return true;
}

bool readBool(const json& object, const char* key, bool& out, std::string& why)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) {
        why = std::string("missing or non-boolean \"") + key + "\"";
        return false;
    }
    out = it->get<bool>();
    return true;
}

// The print's colour settings came later than the rest; a manifest without them prints sRGB.
bool readColourSettings(const json& object, ProductionParams& params, std::string& why)
{
    // Each colour setting is optional and, when absent, leaves the setting as it was.
    auto profile = object.find("outputProfile");
    if (profile != object.end()) {
        if (!profile->is_string() || profile->get_ref<const std::string&>().size() > kMaxPathBytes) {
            why = "invalid \"outputProfile\"";
            return false;
        }
        params.SetOutputProfilePath(profile->get<std::string>());
    }
    auto intent = object.find("renderingIntent");
    if (intent != object.end()) {
        ColorTransform::Intent value{};
        if (!intent->is_string() || !ColorTransform::parseIntent(intent->get<std::string>(), value)) {
            why = "unknown \"renderingIntent\"";
            return false;
        }
        params.SetRenderingIntent(value);
    }
    return true;
}

// The five required settings are read first; the optional ones that follow are set as they are
// read, and the required ones are stored last.
bool readParams(const json& object, ProductionParams& params, std::string& why)
{
    if (!object.is_object()) {
        why = "missing \"production\" settings";
        return false;
    }
    double width = 0, dpi = 0, lpi = 0;
    bool rotate = false, flip = false;
    if (!readNumber(object, "widthInches", width, why) || !readNumber(object, "dpi", dpi, why) ||
        !readNumber(object, "lpi", lpi, why) || !readBool(object, "rotate", rotate, why) ||
        !readBool(object, "horizontalFlip", flip, why))
        return false;
    auto name = object.find("finalImageFullName");
    if (name == object.end() || !name->is_string() ||
        name->get_ref<const std::string&>().size() > kMaxPathBytes) {
        why = "missing or invalid \"finalImageFullName\"";
        return false;
    }
    // Print-quality settings came later: a manifest without them keeps the defaults.
    if (auto filter = object.find("filter"); filter != object.end()) {
        auto known =
            filter->is_string() ? printFilterNamed(filter->get_ref<const std::string&>()) : std::nullopt;
        if (!known) {
            why = "unknown \"filter\"";
            return false;
        }
        params.SetFilter(*known);
    }
    if (auto marks = object.find("marks"); marks != object.end()) {
        auto known = marks->is_string() ? markPlaceNamed(marks->get_ref<const std::string&>()) : std::nullopt;
        double height = 0;
        // Marks need a height too; either failure gives the one combined message in `why`.
        if (!known || !readNumber(object, "marksHeight", height, why)) {
            why = "unknown \"marks\" or no \"marksHeight\"";
            return false;
        }
        params.SetMarks(*known);
        params.SetMarksHeight(float(height));
    }
    if (auto compression = object.find("compression"); compression != object.end()) {
        auto known = compression->is_string()
                         ? printCompressionNamed(compression->get_ref<const std::string&>())
                         : std::nullopt;
        if (!known) {
            why = "unknown \"compression\"";
            return false;
        }
        params.SetCompression(*known);
    }
    // Values are narrowed to float as the settings store them.
    params.SetWidthInches(float(width));
    params.SetDpi(float(dpi));
    params.SetLpi(float(lpi));
    params.SetDoRotate(rotate);
    params.SetDoHorizontalFlip(flip);
    params.SetFinalImageFullName(name->get<std::string>());
    return readColourSettings(object, params, why);
}

bool readViews(const json& list, std::vector<PackageManifest::View>& views, std::string& why)
{
    if (!list.is_array()) {
        why = "missing \"views\" list";
        return false;
    }
    // The count is checked before any entry is read.
    if (list.size() > size_t(kMaxViews)) {
        why = std::to_string(list.size()) + " views is more than the " + std::to_string(kMaxViews) +
              " a package may hold";
        return false;
    }
    std::set<std::string> seen;
    for (const json& entry : list) {
        if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string()) {
            why = "view " + std::to_string(views.size()) + " has no file name";
            return false;
        }
        PackageManifest::View view;
        view.fileName = entry["file"].get<std::string>();
        // Each name must be a bare file name, not a path.
        if (const gxv::Status plain = isPlainFileName(view.fileName); !plain) {
            why = "view " + std::to_string(views.size()) + ": " + plain.reason();
            return false;
        }
        // A name seen before fails the whole list.
        if (!seen.insert(view.fileName).second) {
            why = "two views share the file " + view.fileName;
            return false;
        }
        if (!readBool(entry, "hasPixels", view.hasPixels, why))
            return false;
        views.push_back(std::move(view));
    }
    return true;
}
}  // namespace

std::string PackageManifest::serialize() const
{
    // Every view is written with its file name and its pixel flag.
    json views_ = json::array();
    for (const View& view : views)
        views_.push_back({{"file", view.fileName}, {"hasPixels", view.hasPixels}});
    json doc = {{"format", kMagic},
                {"version", kVersion},
                {"packageType", int(type)},
                {"imageFormat", int(format)},
                {"width", width},
                {"height", height},
                {"nearDepth", numberOrNull(nearDepth)},
                {"farDepth", numberOrNull(farDepth)},
                {"production",
                 {{"widthInches", numberOrNull(params.GetWidthInches())},
                  {"dpi", numberOrNull(params.GetDpi())},
                  {"lpi", numberOrNull(params.GetLpi())},
                  {"rotate", params.DoRotate()},
                  {"horizontalFlip", params.DoHorizontalFlip()},
                  {"finalImageFullName", params.GetFinalImageFullName()},
                  {"filter", nameOf(params.GetFilter())},
                  {"marks", nameOf(params.GetMarks())},
                  {"marksHeight", numberOrNull(params.GetMarksHeight())},
                  {"compression", nameOf(params.GetCompression())},
                  {"outputProfile", params.GetOutputProfilePath()},
                  {"renderingIntent", ColorTransform::intentName(params.GetRenderingIntent())}}},
                {"views", views_}};
    // Invalid UTF-8 in a caller's path must not make the save throw.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

VxStatus PackageManifest::parse(const std::string& text, PackageManifest& out, std::string& why)
{
    if (text.empty()) {
        why = "empty manifest";
        return kVxFailed;
    }
    // Parsing without exceptions: bad JSON comes back as a discarded value.
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        why = "manifest is not valid JSON (damaged or truncated)";
        return kVxFailed;
    }
    // A missing "format" reads as null, which never equals the tag.
    if (!doc.is_object() || doc.value("format", json()) != kMagic) {
        why = "not a views package manifest";
        return kVxFailed;
    }
    int version = 0, type = 0, format = 0;
    // Versions from 1 up to this library's own are accepted; newer ones are refused.
    if (!readInt(doc, "version", 1, 1 << 30, version, why))
        return kVxFailed;
    if (version > kVersion) {
        why = "manifest version " + std::to_string(version) + " is newer than this library reads";
        return kVxFailed;
    }
    PackageManifest m;
    // Type and format are range-checked before they are cast to their enums.
    if (!readInt(doc, "packageType", 1, 2, type, why) || !readInt(doc, "imageFormat", 1, 2, format, why) ||
        !readInt(doc, "width", 0, kMaxViewSide, m.width, why) ||
        !readInt(doc, "height", 0, kMaxViewSide, m.height, why) ||
        !readNumber(doc, "nearDepth", m.nearDepth, why) || !readNumber(doc, "farDepth", m.farDepth, why) ||
        !readParams(doc.value("production", json()), m.params, why) ||
        !readViews(doc.value("views", json()), m.views, why))
        return kVxFailed;
    m.type = PackageType(type);
    m.format = ImageFormat(format);
    // A zero size is allowed only in a package with no views.
    if (!m.views.empty() && (m.width == 0 || m.height == 0)) {
        why = "a package with views has no size";
        return kVxFailed;
    }
    out = std::move(m);
    return kVxOk;
}

}  // namespace vx_doz

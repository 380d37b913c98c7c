/*
 * Turns a PackageManifest into indented JSON text and back again. serialize() writes every field.
 * parse() checks the text in stages: JSON syntax, the format marker, the version against kVersion,
 * then each field through the read helpers, which return the first failure together with the key
 * it concerns. Settings added after the first layout (filter, marks, compression, colour) may be
 * missing when reading, so older manifests still load, but any that are present must be valid. A
 * failed parse returns a Status and never a partly filled manifest.
 */
#include "doz/store/PackageManifest.h"

#include "doz/base/PackageFiles.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <set>

namespace vx_doz {

using nlohmann::json;

namespace {
// Written as "format" and compared exactly on load; a JSON object without it is refused as not a
// manifest.
constexpr const char* kMagic = "vx_doz views package";
// Upper bound on each path string in the production settings, checked before the string is copied
// into the parameters.
constexpr size_t kMaxPathBytes = 4096;

// JSON has no NaN or infinity; an unset or invalid setting is written as null and read
// back as NaN so that the interlacer, not the loader, reports it.
json numberOrNull(double value)
{
    return std::isfinite(value) ? json(value) : json(nullptr);
}

// A missing key fails, an explicit null succeeds with NaN, and strings, booleans and other
// non-numbers fail; out is left as it was on any failure.
gxv::Status readNumber(const json& object, const char* key, double& out)
{
    auto it = object.find(key);
    if (it == object.end())
        return gxv::Status::failure(std::string("missing \"") + key + "\"");
    if (it->is_null()) {
        out = std::numeric_limits<double>::quiet_NaN();
        return {};
    }
    if (!it->is_number())
        return gxv::Status::failure(std::string("\"") + key + "\" is not a number");
    out = it->get<double>();
    return {};
}

gxv::Status readInt(const json& object, const char* key, int low, int high, int& out)
{
    auto it = object.find(key);
    // Only JSON integers pass, so 3.0 or "3" is refused even when its value lies in range.
    if (it == object.end() || !it->is_number_integer())
        return gxv::Status::failure(std::string("missing or non-integer \"") + key + "\"");
    // Read as 64-bit so that a value such as 5000000000 is reported as out of range instead of
    // being narrowed into int first.
    auto value = it->get<int64_t>();
    if (value < low || value > high)
        return gxv::Status::failure(std::string("\"") + key + "\" = " + std::to_string(value) +
                                    " is out of range " + std::to_string(low) + " to " +
                                    std::to_string(high));
    // The narrowing is exact here, because low and high are ints and the value lies between them.
    out = int(value);
    return {};
}

// Only true or false pass; 0, 1 and strings are refused.
gxv::Status readBool(const json& object, const char* key, bool& out)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return gxv::Status::failure(std::string("missing or non-boolean \"") + key + "\"");
    out = it->get<bool>();
    return {};
}

// The print's colour settings came later than the rest; a manifest without them prints sRGB.
gxv::Status readColourSettings(const json& object, ProductionParams& params)
{
    auto profile = object.find("outputProfile");
    if (profile != object.end()) {
        // A non-string or an over-long path fails the whole read, not just this one setting.
        if (!profile->is_string() || profile->get_ref<const std::string&>().size() > kMaxPathBytes)
            return gxv::Status::failure("invalid \"outputProfile\"");
        params.SetOutputProfilePath(profile->get<std::string>());
    }
    auto intent = object.find("renderingIntent");
    if (intent != object.end()) {
        ColorTransform::Intent value{};
        // A non-string and a name that parseIntent rejects both produce the same error.
        if (!intent->is_string() || !ColorTransform::parseIntent(intent->get<std::string>(), value))
            return gxv::Status::failure("unknown \"renderingIntent\"");
        params.SetRenderingIntent(value);
    }
    return {};
}

// The required settings are read into locals and stored only at the end, while filter, marks and
// compression are stored as soon as each one passes. A later failure can therefore leave params
// partly set, but parse then drops the whole manifest.
gxv::Status readParams(const json& object, ProductionParams& params)
{
    if (!object.is_object())
        return gxv::Status::failure("missing \"production\" settings");
    double width = 0, dpi = 0, lpi = 0;
    bool rotate = false, flip = false;
    gxv::Status read;
    // The chain stops at the first failing read, and read then holds that failure with its key;
    // all five of these keys are required.
    if (!(read = readNumber(object, "widthInches", width)) || !(read = readNumber(object, "dpi", dpi)) ||
        !(read = readNumber(object, "lpi", lpi)) || !(read = readBool(object, "rotate", rotate)) ||
        !(read = readBool(object, "horizontalFlip", flip)))
        return read;
    // finalImageFullName is required and length-checked here, but it is stored only after the
    // optional settings have passed.
    auto name = object.find("finalImageFullName");
    if (name == object.end() || !name->is_string() ||
        name->get_ref<const std::string&>().size() > kMaxPathBytes)
        return gxv::Status::failure("missing or invalid \"finalImageFullName\"");
    // Print-quality settings came later: a manifest without them keeps the defaults.
    if (auto filter = object.find("filter"); filter != object.end()) {
        auto known =
            filter->is_string() ? printFilterNamed(filter->get_ref<const std::string&>()) : std::nullopt;
        if (!known)
            return gxv::Status::failure("unknown \"filter\"");
        params.SetFilter(*known);
    }
    // marks and marksHeight come as a pair: marks without a usable marksHeight fails, although a
    // null marksHeight passes as NaN, and a marksHeight without marks is ignored.
    if (auto marks = object.find("marks"); marks != object.end()) {
        auto known = marks->is_string() ? markPlaceNamed(marks->get_ref<const std::string&>()) : std::nullopt;
        double height = 0;
        if (!known || !readNumber(object, "marksHeight", height))
            return gxv::Status::failure("unknown \"marks\" or no \"marksHeight\"");
        params.SetMarks(*known);
        params.SetMarksHeight(height);
    }
    if (auto compression = object.find("compression"); compression != object.end()) {
        auto known = compression->is_string()
                         ? printCompressionNamed(compression->get_ref<const std::string&>())
                         : std::nullopt;
        if (!known)
            return gxv::Status::failure("unknown \"compression\"");
        params.SetCompression(*known);
    }
    params.SetWidthInches(width);
    params.SetDpi(dpi);
    params.SetLpi(lpi);
    params.SetDoRotate(rotate);
    params.SetDoHorizontalFlip(flip);
    params.SetFinalImageFullName(name->get<std::string>());
    // Colour settings are read last, so a bad rendering intent fails the read after the other
    // parameters have already been set.
    return readColourSettings(object, params);
}

gxv::Status readViews(const json& list, std::vector<PackageManifest::View>& views)
{
    if (!list.is_array())
        return gxv::Status::failure("missing \"views\" list");
    // The count is checked before any entry is read, so an oversized list costs no work per view.
    if (list.size() > size_t(kMaxViews))
        return gxv::Status::failure(std::to_string(list.size()) + " views is more than the " +
                                    std::to_string(kMaxViews) + " a package may hold");
    std::set<std::string> seen;
    for (const json& entry : list) {
        // Error messages number a view by how many views were accepted before it, which is the
        // failing entry's index in the list.
        if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string())
            return gxv::Status::failure("view " + std::to_string(views.size()) + " has no file name");
        PackageManifest::View view;
        view.fileName = entry["file"].get<std::string>();
        // Each name must pass isPlainFileName, and its reason is reported together with the view's
        // index.
        if (const gxv::Status plain = isPlainFileName(view.fileName); !plain)
            return gxv::Status::failure("view " + std::to_string(views.size()) + ": " + plain.reason());
        // A file name may appear only once in the list; a repeat is refused.
        if (!seen.insert(view.fileName).second)
            return gxv::Status::failure("two views share the file " + view.fileName);
        if (gxv::Status read = readBool(entry, "hasPixels", view.hasPixels); !read)
            return read;
        views.push_back(std::move(view));
    }
    return {};
}
}  // namespace

std::string PackageManifest::serialize() const
{
    // Views keep their order, which gives the view index that callers use.
    json views_ = json::array();
    for (const View& view : views)
        views_.push_back({{"file", view.fileName}, {"hasPixels", view.hasPixels}});
    // Every setting is written, including the optional ones that parse tolerates missing, so a
    // manifest written here carries them all; each double goes through numberOrNull.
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

gxv::Expected<PackageManifest> PackageManifest::parse(const std::string& text)
{
    // Checked before parsing so that an empty file gets its own message.
    if (text.empty())
        return gxv::Status::failure("empty manifest");
    // With exceptions off, malformed or truncated text yields a discarded value instead of
    // throwing.
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded())
        return gxv::Status::failure("manifest is not valid JSON (damaged or truncated)");
    // value() with a null default makes a missing format compare unequal instead of throwing.
    if (!doc.is_object() || doc.value("format", json()) != kMagic)
        return gxv::Status::failure("not a views package manifest");
    int version = 0, type = 0, format = 0;
    // The version is read first, so a newer file is refused with a clear message before any field
    // it may lay out differently is checked.
    if (gxv::Status read = readInt(doc, "version", 1, 1 << 30, version); !read)
        return read;
    if (version > kVersion)
        return gxv::Status::failure("manifest version " + std::to_string(version) +
                                    " is newer than this library reads");
    PackageManifest m;
    gxv::Status read;
    // Type and format are limited to 1 or 2 before they are cast to their enums below. Width and
    // height may be 0 but not above kMaxViewSide. A missing "production" or "views" arrives as
    // null, which readParams and readViews refuse.
    if (!(read = readInt(doc, "packageType", 1, 2, type)) ||
        !(read = readInt(doc, "imageFormat", 1, 2, format)) ||
        !(read = readInt(doc, "width", 0, kMaxViewSide, m.width)) ||
        !(read = readInt(doc, "height", 0, kMaxViewSide, m.height)) ||
        !(read = readNumber(doc, "nearDepth", m.nearDepth)) ||
        !(read = readNumber(doc, "farDepth", m.farDepth)) ||
        !(read = readParams(doc.value("production", json()), m.params)) ||
        !(read = readViews(doc.value("views", json()), m.views)))
        return read;
    m.type = PackageType(type);
    m.format = ImageFormat(format);
    // A size of 0 is allowed only with no views, as Create makes before SetSize; once a package
    // has views, both of its sides must be set.
    if (!m.views.empty() && (m.width == 0 || m.height == 0))
        return gxv::Status::failure("a package with views has no size");
    return m;
}

}  // namespace vx_doz

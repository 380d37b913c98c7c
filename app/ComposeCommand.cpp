/*
 * Implements the compose subcommand. Each member argument is parsed into a path, a depth and a
 * pixel place. Every member and the output folder are checked before any package is loaded. The
 * packages are then loaded into a composition made through the session, moved into place relative
 * to the main package, flattened and saved. parseMember runs twice: as the CLI11 validator while
 * options are parsed, and again in checkArguments to build the Member list. So any text that
 * passes parsing also yields a member later.
 */
#include "ComposeCommand.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "composition/AVXComposition.h"
#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "package/AOutputGuard.h"

#include "host/progress/AProgressReporter.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Compares the last four characters without regard to case, so "A.VXV" and "a.Vxv" both pass; a
// text shorter than four characters never matches.
bool endsWithVxv(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".vxv";
}

// Accepts text only when strtod consumes all of it and the result is finite: "2.5" and "-1e2"
// pass, while "2.5mm", "inf", "nan" and "" are refused. Leading spaces are skipped by strtod;
// trailing ones are not.
bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

}  // namespace

// Peels up to two colon-separated fields off the right end. Traces: "a.vxv:2:10,20" gives x 10 and
// y 20, then depth 2, leaving path a.vxv. "a.vxv:1.5" gives depth 1.5 only. "a.vxv:10,20" fails
// because no depth comes before the position. In "C:/w/a.vxv" the last field is neither a number
// nor a pair, so the whole text stays the path.
gxv::Expected<ComposeCommand::Member> ComposeCommand::parseMember(const std::string& text)
{
    // Read from the right, so that a path may itself hold a colon.
    Member member;
    std::string rest = text;
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        std::string last = rest.substr(colon + 1);
        size_t comma = last.find(',');
        double x = 0, y = 0, depth = 0;
        // The last field counts as a position only when both sides of its first comma are numbers;
        // otherwise it may still be a lone depth, and if it is neither it stays in the path.
        if (comma != std::string::npos && parseNumber(last.substr(0, comma), x) &&
            parseNumber(last.substr(comma + 1), y)) {
            member.x = x;
            member.y = y;
            // Cutting at the colon drops the x,y field, so the next rfind looks at the depth
            // field.
            rest.erase(colon);
            colon = rest.rfind(':');
            if (colon == std::string::npos || !parseNumber(rest.substr(colon + 1), depth))
                return gxv::Status::failure(text +
                                            ": a position x,y must follow a depth (PACKAGE.vxv:depth:x,y)");
            member.depth = depth;
            rest.erase(colon);
        } else if (parseNumber(last, depth)) {
            member.depth = depth;
            rest.erase(colon);
        }
    }
    if (rest.empty())
        return gxv::Status::failure(text + ": no package");
    // When the rest does not end in .vxv but a .vxv comes before its last colon, the field after
    // that colon is reported as a bad depth, as in "a.vxv:near"; anything else is reported as not
    // a package file.
    if (!endsWithVxv(rest)) {
        const size_t at = rest.rfind(':');
        return gxv::Status::failure(at != std::string::npos && endsWithVxv(rest.substr(0, at))
                                        ? text + ": \"" + rest.substr(at + 1) +
                                              "\" is not a depth (PACKAGE.vxv[:depth[:x,y]])"
                                        : text + ": a member must be a package's .vxv file");
    }
    // The stored path is absolute and lexically normalised, e.g. "in/../a.vxv" run from /w becomes
    // "/w/a.vxv"; the readable check, the output guard and loading all use this form.
    member.path = fs::absolute(rest).lexically_normal().string();
    return member;
}

void ComposeCommand::addTo(CLI::App& app)
{
    m_command =
        app.add_subcommand("compose", "Flatten views packages at their depths into one package with depth");
    // A member that cannot be read as one is a usage error, found before any package is loaded.
    CLI::Validator memberSpec([](std::string& text) { return parseMember(text).reason(); },
                              "PACKAGE.vxv[:depth[:x,y]]");
    // Positional and repeatable, filling m_members; each text goes through parseMember, so a
    // malformed member stops option parsing as a usage error.
    m_command
        ->add_option("members", m_members,
                     "PACKAGE.vxv[:depth[:x,y]] for each member (depth 0, place 0,0 "
                     "by default; x,y in the main package's pixels)")
        ->required()
        ->check(memberSpec);
    m_command->add_option("-o,--output", m_folder, "Folder the package folder is made in")
        ->required()
        ->check(HostChecks::nonEmptyPath());
    m_command->add_option("--name", m_name, "Name of the new package")
        ->required()
        ->check(HostChecks::packageName());
    // Left unset when not given, so run falls back on the main package's frame count.
    m_command->add_option("--views", m_views, "Number of views (default: the main package's)")
        ->check(CLI::Range(1, 100));
}

int ComposeCommand::run(HostSession& session)
{
    // The session makes the composition by class name and returns it as a generic ARoot, so its
    // real type is checked before use.
    gxv::Expected<std::unique_ptr<ARoot>> made = session.create("AVXComposition");
    if (!made)
        return HostText::fail(made.status());
    // The cast comes before release: if it fails, made still owns the object and destroys it on
    // return.
    auto* composition = dynamic_cast<AVXComposition*>(made->get());
    if (!composition)
        return HostText::fail("the module's AVXComposition is not a composite view");
    // From here on, owned alone deletes the composition, through its own type, on every return
    // from run.
    made->release();
    std::unique_ptr<AVXComposition> owned(composition);

    // Everything the command will need is checked before the first package is read.
    std::vector<Member> members;
    // With -o out --name Tree run from /w this is /w/out/Tree; save writes /w/out/Tree/Tree.vxv
    // inside it.
    const fs::path packageFolder = fs::absolute(m_folder) / m_name;
    // checkArguments fills members in argument order, and placeMembers relies on that order
    // matching the composition's children.
    if (gxv::Status checked = checkArguments(members, packageFolder); !checked)
        return HostText::fail(checked);
    if (const gxv::Status placed = placeMembers(session, *composition, members); !placed)
        return HostText::fail(placed);

    // placeMembers returns a failure whenever this call yields null, so run only reaches this
    // point after a main package was found.
    AVXImage* main = composition->getMainViewsPackage();
    // An explicit --views (1 to 100) wins; otherwise the flattened package has as many views as
    // the main package has frames.
    int views = m_views ? *m_views : main->getNumberOfFrames();
    AProgressReporter progress(1, 1, "Flattening: ");
    // flat is owned here; on null, the message is built from the progress reporter and the
    // composition's last error.
    std::unique_ptr<AVXImage> flat(composition->createFlattenedViewsPackage(views, &progress));
    if (!flat)
        return HostText::fail(
            HostText::stopped(progress, "Failed to flatten composite view\n" + composition->lastError()));
    // The main package's production parameters are copied onto the flattened package before
    // saving, so the output carries them.
    AVXProductionParams params;
    main->getProductionParams(params);
    flat->setProductionParams(params);
    return save(*flat, packageFolder, views);
}

// Stops at the first problem and returns its status; on success members holds one entry per
// argument, in the same order. No package is read here, only file access is checked.
gxv::Status ComposeCommand::checkArguments(std::vector<Member>& members, const fs::path& packageFolder) const
{
    for (const std::string& text : m_members) {
        gxv::Expected<Member> member = parseMember(text);
        if (!member)
            return member.status();
        if (gxv::Status readable = HostChecks::readableFile(member->path); !readable)
            return readable;
        members.push_back(*member);
    }
    // The parent output folder must exist and be writable, or be creatable under its nearest
    // existing ancestor.
    if (gxv::Status usable = HostChecks::usableFolder(fs::absolute(m_folder).string()); !usable)
        return usable;
    // A file standing where the package folder would be made is refused now, before any package is
    // loaded.
    if (fs::exists(packageFolder) && !fs::is_directory(packageFolder))
        return gxv::Status::failure(packageFolder.string() + " is a file, not a folder");
    std::vector<std::string> inputs;
    for (const Member& member : members)
        inputs.push_back(member.path);
    // The guard is given the output .vxv path and every input path; an empty answer means nothing
    // is refused, otherwise the text becomes the failure message.
    const std::string refused =
        AOutputGuard::refusePackage((packageFolder / (m_name + ".vxv")).string(), inputs);
    return refused.empty() ? gxv::Status() : gxv::Status::failure(refused);
}

gxv::Status ComposeCommand::placeMembers(HostSession& session, AVXComposition& composition,
                                         const std::vector<Member>& members)
{
    // Members are loaded one at a time, and each gets its depth before insertion; the first one
    // that fails to load ends placement with its status.
    for (const Member& member : members) {
        gxv::Expected<std::unique_ptr<AVXImage>> image = session.loadImage(member.path);
        if (!image)
            return image.status();
        (*image)->setDepth(member.depth);
        // release() hands the raw pointer to the composition, and the unique_ptr no longer deletes
        // the image.
        composition.insertChild(image->release());
    }
    // Asked only after all members are inserted. With no main package, the composition's own error
    // is preferred, and the fixed message is used only when that error is empty.
    AVXImage* main = composition.getMainViewsPackage();
    if (!main)
        return gxv::Status::failure(composition.lastError().empty()
                                        ? "Composition must contain only one Lumetra 3D package"
                                        : composition.lastError());
    // Each member's top-left pixel goes to its place on the main package's pixels.
    const AQuickMatrix mainToDocument = main->getPixelToDocument();
    for (size_t i = 0; i < members.size(); ++i) {
        // Index i is taken as members[i]'s child because the children were inserted in members
        // order; the main package itself is never moved.
        auto* image = static_cast<AVXImage*>(composition.getChildAt(int(i)));
        if (image == main)
            continue;
        AFPoint wanted = mainToDocument.transform(AFPoint(members[i].x, members[i].y));
        AFPoint now = image->getPixelToDocument().transform(AFPoint(0, 0));
        // Moves the image by the gap between its target and its current top-left, both in document
        // coordinates. Example: if main pixel (10,20) maps to (110,220) and the image's pixel
        // (0,0) now maps to (100,200), the move is (10,20).
        image->move(wanted.x - now.x, wanted.y - now.y);
    }
    return {};
}

// Returns the exit code: 0 on success, otherwise what HostText::fail returns. Folders made here
// are removed again, while still empty, unless saveAs succeeds.
int ComposeCommand::save(AVXImage& flat, const fs::path& packageFolder, int views) const
{
    HostChecks::MadeFolders madeFolders;
    if (gxv::Status made = madeFolders.make(packageFolder); !made)
        return HostText::fail(made);
    fs::path vxv = packageFolder / (m_name + ".vxv");
    AProgressReporter saving(1, 1, "Saving: ");
    if (!flat.saveAs(AFilePath(vxv.string().c_str()), &saving))
        return HostText::fail(HostText::stopped(saving, "Unable to write view package to disk: " +
                                                            vxv.string() + "\n" + flat.getLastErrorText()));
    // keep is called only after saveAs succeeded; any earlier return lets madeFolders remove the
    // folders it created.
    madeFolders.keep();
    std::cout << "Flattened package written: " << HostText::shown(vxv.string()) << " (" << views
              << " views, depths " << flat.getNearDepth() << " to " << flat.getFarDepth() << ")\n";
    return 0;
}

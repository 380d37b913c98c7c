// What a 3D image needs the user to decide while its document is saved or opened. The model
// never shows a dialog itself: the layer that talks to the user installs the answers when the
// module loads. With nothing installed nobody is asked, and every question is declined.
#pragma once

#include "host/core/AFilePath.h"
#include "host/core/AString.h"

#include <string>

class AVXPackageQuestions {
public:
    virtual ~AVXPackageQuestions() = default;

    // Whether the changed package at path goes to disk with the document.
    virtual bool writeChangedPackage(const AFilePath& path) = 0;
    // The file a package that never had one is saved as, offered under name; false when the
    // user declines.
    virtual bool choosePackageFile(const AString& name, AFilePath& path) = 0;
    // A package file picked by the user for the package stored at `stored`, which is found
    // nowhere; false when they decline or cancel.
    virtual bool findMissingPackage(const AString& stored, AFilePath& path) = 0;
    // Tells the user string id (its %s replaced by detail, when given) and the reason.
    virtual void tellFailure(unsigned id, const char* detail, const std::string& reason) = 0;

    // The questions installed, or null.
    static AVXPackageQuestions* installed();
    static void install(AVXPackageQuestions* questions);
};

// The 3D image's questions about its package, asked in the host's message boxes, file dialog
// and Merge tool's file picker.
#pragma once

#include "image/AVXPackageQuestions.h"

class PackageQuestionBoxes : public AVXPackageQuestions {
public:
    bool writeChangedPackage(const AFilePath& path) override;
    bool choosePackageFile(const AString& name, AFilePath& path) override;
    bool findMissingPackage(const AString& stored, AFilePath& path) override;
    void tellFailure(unsigned id, const char* detail, const std::string& reason) override;
};

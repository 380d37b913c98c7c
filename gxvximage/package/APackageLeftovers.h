// APackageLeftovers: what programs that were killed leave behind around packages, recognised
// and removed by the next program that comes by. A working copy in the temporary folder
// belongs to a program that has ended once the lock on its name reservation is free; a
// staging folder beside a package, left by a killed save of an earlier version, is removed by
// the next save of that package, under the package's lock. Nothing a live program or a
// manifest still uses is touched.
#pragma once

#include <string>

class APackageLeftovers {
public:
    // Removes working copies in tempFolder whose programs ended without removing them.
    static void removeAbandonedWorkingCopies(const std::string& tempFolder);
    // Removes the staging folders in folder that hold files of the package name. The caller
    // holds that package's lock, so no save of it is running.
    static void removeOldStagingFolders(const std::string& folder, const std::string& name);

private:
    static bool isStagingFolderName(const char* name);
};

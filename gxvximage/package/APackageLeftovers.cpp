#include "package/APackageLeftovers.h"

#include "package/AFolderOps.h"

#include "win/WinFileLock.h"
#include "win/WinFileSystem.h"

#include <cstring>
#include <vector>

bool APackageLeftovers::isStagingFolderName(const char* name)
{
    const size_t length = std::strlen(name);
    return std::strncmp(name, "_vx", 3) == 0 && length > 7 && std::strcmp(name + length - 4, ".tmp") == 0;
}

void APackageLeftovers::removeAbandonedWorkingCopies(const std::string& tempFolder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(AFolderOps::join(tempFolder, "gxv*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> reservations;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            reservations.push_back(AFolderOps::join(tempFolder, found.cFileName));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& reservation : reservations) {
        // A live owner holds the lock on its reservation (one that has only just made it and
        // not yet locked it has no working copy yet, and makes the file again as it locks it).
        // A free lock is a program that has ended: its working copy and reservation go.
        WinFileLock owner;
        if (!owner.acquire(reservation, 0))
            continue;
        (void)AFolderOps::removeTree(reservation.substr(0, reservation.size() - 4));
        owner.release();
    }
}

void APackageLeftovers::removeOldStagingFolders(const std::string& folder, const std::string& name)
{
    // Earlier versions staged a save in a "_vx....tmp" folder (holding name\ or the replaced
    // name.vxv). One holding this package's files is a leftover; others are not ours.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(AFolderOps::join(folder, "_vx*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> ours;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !isStagingFolderName(found.cFileName))
            continue;
        const std::string staging = AFolderOps::join(folder, found.cFileName);
        if (AFolderOps::probe(AFolderOps::join(staging, name)) == AFolderOps::Kind::Folder ||
            AFolderOps::probe(AFolderOps::join(staging, name + ".vxv")) == AFolderOps::Kind::File)
            ours.push_back(staging);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& staging : ours)
        (void)AFolderOps::removeTree(staging);
}

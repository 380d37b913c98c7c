/*
 * Moves new package files into a target folder so that a failure partway can be undone. begin must
 * come first: it creates the backup folder that moveIn needs. Each moveIn records a Step, moves
 * any file already at the target into the backup, and then moves the new file in. commit discards
 * the backups. rollback undoes the steps in reverse order and keeps the backup folder when some
 * file cannot be restored. If neither commit nor rollback has run, the destructor rolls back.
 */
#include "package/APackageMover.h"

#include "package/AFolderOps.h"
#include "win/WinFileSystem.h"

#include <utility>

APackageMover::APackageMover(std::string targetFolder) : m_target(std::move(targetFolder)) {}

APackageMover::~APackageMover()
{
    // Once commit or rollback has set m_done, the destructor leaves the files as they are. It also
    // does nothing if begin never made a backup folder.
    if (m_done || m_backup.empty())
        return;
    std::string ignored;
    rollback(ignored);
}

bool APackageMover::begin(std::string& why)
{
    return AFolderOps::makeTempFolder(m_target, "_vx", m_backup, why);
}

bool APackageMover::moveIn(const std::string& from, const std::string& name, std::string& why)
{
    const std::string target = AFolderOps::join(m_target, name);
    const AFolderOps::Kind kind = AFolderOps::probe(target, &why);
    switch (kind) {
    // Returns with why as probe filled it.
    case AFolderOps::Kind::Unknown:
        return false;
    case AFolderOps::Kind::Folder:
        why = target + " is a folder; a package file cannot replace it";
        return false;
    case AFolderOps::Kind::File:
    case AFolderOps::Kind::Missing:
        break;
    }
    // The Step is recorded before any move, so that a failure halfway is still undone by rollback.
    // The backedUp and movedIn flags show how far the step got.
    m_steps.push_back({name, from});
    Step& step = m_steps.back();
    if (kind == AFolderOps::Kind::File) {
        if (!AFolderOps::moveFile(target, AFolderOps::join(m_backup, name), 0, why))
            return false;
        step.backedUp = true;
    }
    // Without replacing: if anything appeared at the target meanwhile, it is not ours to lose.
    if (!AFolderOps::moveFile(from, target, 0, why))
        return false;
    step.movedIn = true;
    return true;
}

bool APackageMover::undoStep(const Step& step, std::string& why)
{
    const std::string target = AFolderOps::join(m_target, step.name);
    const std::string backup = AFolderOps::join(m_backup, step.name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = true;
        // A backed-up original is moved back over whatever is at the target. Otherwise a new file
        // that was moved in goes back to where it came from, or is deleted if that move fails.
        if (step.backedUp)
            ok = AFolderOps::moveFile(backup, target, MOVEFILE_REPLACE_EXISTING, why);
        else if (step.movedIn)
            ok = AFolderOps::moveFile(target, step.from, 0, why) ||
                 AFolderOps::deleteFile(target, &why);
        if (ok)
            return true;
    }
    return false;
}

bool APackageMover::rollback(std::string& why)
{
    m_done = true;
    bool restored = true;
    std::string first;
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        std::string stepWhy;
        // Undoing goes on after a failure, so that as much as possible is restored. Only the first
        // reason is kept.
        if (!undoStep(*it, stepWhy) && restored) {
            restored = false;
            first = stepWhy;
        }
    }
    m_steps.clear();
    if (!restored) {
        // The backup folder is left in place, because it may still hold originals that were not
        // restored.
        why = first + "; the previous package files are kept in " + m_backup;
        return false;
    }
    if (!m_backup.empty())
        AFolderOps::removeTree(m_backup);
    return true;
}

bool APackageMover::commit(std::string& why)
{
    // Setting m_done keeps the destructor from rolling back files that are now committed.
    m_done = true;
    m_steps.clear();
    if (m_backup.empty())
        return true;
    return AFolderOps::removeTree(m_backup, &why);
}

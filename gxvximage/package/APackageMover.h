// APackageMover: puts the files of a staged package into a target folder as one undoable
// step. Every file of the target that a new file replaces is first moved aside into a backup
// folder ("_vx" temporary folder in the target folder); every move is checked; on failure the
// new files go back where they came from and the old ones return, so the target is left as
// it was. Only commit() deletes the old files.
#pragma once

#include <string>
#include <vector>

class APackageMover {
public:
    explicit APackageMover(std::string targetFolder);
    // Rolls back whatever was moved and not committed.
    ~APackageMover();
    APackageMover(const APackageMover&) = delete;
    APackageMover& operator=(const APackageMover&) = delete;

    // Makes the backup folder. Nothing has been touched when it fails.
    bool begin(std::string& why);

    // Moves file `from` to targetFolder\name, first moving aside a file already there. A
    // folder of that name, or a target that cannot be examined, is refused.
    bool moveIn(const std::string& from, const std::string& name, std::string& why);

    // Takes the new files out (back to their source) and puts the old ones back. When an old
    // file cannot be put back the backup folder is kept and why names it, so nothing is lost.
    bool rollback(std::string& why);

    // The new files stay; the backup folder and the old files in it are deleted. A failure to
    // delete them is not a failure of the save; it is described in why.
    bool commit(std::string& why);

private:
    struct Step {
        std::string name;
        std::string from;
        bool backedUp = false;
        bool movedIn = false;
    };

    bool undoStep(const Step& step, std::string& why);

    std::string m_target;
    std::string m_backup;
    std::vector<Step> m_steps;
    bool m_done = false;
};

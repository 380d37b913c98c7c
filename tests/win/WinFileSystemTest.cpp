// The file-system calls as the package code uses them: temporary names, searching a folder while
// deleting from it, moving finished files into place, and Windows-form paths.
#include "support/TempFolder.h"

#include "win/WinFileSystem.h"
#include "win/WinPath.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Runs one FindFirstFileA/FindNextFileA search and returns every name in the order the calls give
// them. If the first call fails, it returns an empty vector, so a test sees no names rather than
// an error.
std::vector<std::string> findAll(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    // FindNextFileA returning false ends the loop for any reason; checking for ERROR_NO_MORE_FILES
    // separates a finished listing from one cut short.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
}

// The error a call left when it failed; ERROR_SUCCESS when it did not.
const auto failure = [](bool succeeded) -> DWORD {
    // Callers turn each call's result into a bool, as in failure(h != INVALID_HANDLE_VALUE).
    // GetLastError is read only on failure, so a success always compares as ERROR_SUCCESS.
    return succeeded ? DWORD(ERROR_SUCCESS) : GetLastError();
};

}  // namespace

TEST(WinTempFileName, NamesAreUniqueHexadecimalAndCreated)
{
    TempFolder folder;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        char buffer[MAX_PATH];
        // Passing 0 as the number lets the call choose it and create the file. Only the first
        // three prefix characters, "_vx", appear in the name, followed by the number in upper-case
        // hex: number 0x1A2 gives "_vx1A2.tmp".
        const UINT number = GetTempFileNameA(folder.windows().c_str(), "_vxyz", 0, buffer);
        ASSERT_NE(number, 0u);
        const fs::path made(buffer);
        EXPECT_EQ(made.parent_path(), folder.path());
        char expected[32];
        std::snprintf(expected, sizeof expected, "_vx%X.tmp", number);
        EXPECT_EQ(made.filename().string(), expected);
        EXPECT_TRUE(fs::is_regular_file(made));
        // insert returns false if a name repeats within the 50 calls, and the repeated name is
        // printed with the failure.
        EXPECT_TRUE(names.insert(buffer).second) << buffer;
    }
}

TEST(WinTempFileName, RefusesPrefixThatLeavesTheFolderAndMissingFolder)
{
    TempFolder folder;
    char buffer[MAX_PATH];
    // A "../" prefix would put the file outside the folder, so it is refused with
    // ERROR_INVALID_NAME. The is_empty check below shows that neither refused call left a file
    // behind.
    EXPECT_EQ(failure(GetTempFileNameA(folder.str().c_str(), "../", 0, buffer) != 0u), ERROR_INVALID_NAME);
    EXPECT_EQ(failure(GetTempFileNameA(folder.str("missing").c_str(), "_vx", 0, buffer) != 0u),
              ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(WinFind, ListsDotEntriesFirstThenMatchesIgnoringCase)
{
    TempFolder folder;
    folder.write("b.VXV", "x");
    folder.write("a.tif", "xy");
    folder.write("noext", "");
    fs::create_directory(folder.path() / "sub");

    // "." and ".." come first, then the entries sorted by name. "*.*" also matches "noext" and the
    // folder "sub", so the dot in the pattern does not demand one in the name.
    EXPECT_THAT(findAll(folder.windows("*.*")), ElementsAre(".", "..", "a.tif", "b.VXV", "noext", "sub"));
    // "*.vxv" finds "b.VXV", so matching ignores case.
    EXPECT_THAT(findAll(folder.windows("*.vxv")), ElementsAre("b.VXV"));
    EXPECT_THAT(findAll(folder.windows("?.tif")), ElementsAre("a.tif"));

    WIN32_FIND_DATAA data;
    // A pattern without wildcards finds just that entry. nFileSizeLow is 2 because "xy" was
    // written.
    HANDLE search = FindFirstFileA(folder.str("a.tif").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 2u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FindClose(search);
    search = FindFirstFileA(folder.str("sub").c_str(), &data);
    // Only the directory bit is compared, so other attribute bits do not change the result.
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(search);
}

TEST(WinFind, NothingFoundAndBadHandles)
{
    TempFolder folder;
    WIN32_FIND_DATAA data;
    // No match in an existing folder gives ERROR_FILE_NOT_FOUND, while a missing folder in the
    // pattern gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(failure(FindFirstFileA(folder.str("*.vxv").c_str(), &data) != INVALID_HANDLE_VALUE),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(failure(FindFirstFileA(folder.str("missing/*.*").c_str(), &data) != INVALID_HANDLE_VALUE),
              ERROR_PATH_NOT_FOUND);
    int notASearch = 0;
    // A pointer that did not come from FindFirstFileA must not be used as a search. FindNextFileA
    // sets ERROR_INVALID_HANDLE, and FindClose returns false.
    EXPECT_EQ(failure(FindNextFileA(&notASearch, &data)), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(&notASearch));
}

// The way a working copy is cleared: delete every entry found, the dot entries included, then
// remove the folder. The dot entries must fail without touching the folder or its parent.
TEST(WinFind, DeletingEverythingFoundClearsOnlyThatFolder)
{
    TempFolder folder;
    fs::create_directory(folder.path() / "work");
    folder.write("keep.txt", "parent file");
    for (const char* name : {"work/v0.tif", "work/v1.tif", "work/pkg.vxv"})
        folder.write(name, "data");

    const std::string work = folder.windows("work");
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((work + "\\*.*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int deleted = 0;
    do {
        // The search stays open while entries are deleted. "." and ".." fail with
        // ERROR_ACCESS_DENIED, so only the three files are counted.
        if (DeleteFileA((work + "\\" + data.cFileName).c_str()))
            ++deleted;
        else
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << data.cFileName;
    } while (FindNextFileA(search, &data));
    FindClose(search);

    // With exactly the three files gone, RemoveDirectoryA succeeds, and the parent's keep.txt
    // keeps its content.
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(RemoveDirectoryA(work.c_str()));
    EXPECT_FALSE(fs::exists(folder.path() / "work"));
    EXPECT_EQ(folder.read("keep.txt"), "parent file");
}

TEST(WinFolders, CreateAndRemoveFollowWindowsRules)
{
    TempFolder folder;
    const std::string sub = folder.windows("sub");
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    // A second create of "sub" fails with ERROR_ALREADY_EXISTS. A missing parent, "a" in "a/b",
    // gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(failure(CreateDirectoryA(sub.c_str(), nullptr)), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(failure(CreateDirectoryA(folder.str("a/b").c_str(), nullptr)), ERROR_PATH_NOT_FOUND);

    folder.write("sub/file", "x");
    // Each call aimed at the wrong kind of entry must fail without removing anything: removing a
    // non-empty folder, removing a file as a folder, or deleting a folder as a file. The check
    // that follows confirms the file survives all three.
    EXPECT_EQ(failure(RemoveDirectoryA(sub.c_str())), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(failure(RemoveDirectoryA(folder.str("sub/file").c_str())), ERROR_DIRECTORY);
    EXPECT_EQ(failure(DeleteFileA(sub.c_str())), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(folder.path() / "sub/file"));

    EXPECT_TRUE(DeleteFileA(folder.str("sub/file").c_str()));
    // A repeated delete or remove reports ERROR_FILE_NOT_FOUND instead of succeeding again.
    EXPECT_EQ(failure(DeleteFileA(folder.str("sub/file").c_str())), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA(sub.c_str()));
    EXPECT_EQ(failure(RemoveDirectoryA(sub.c_str())), ERROR_FILE_NOT_FOUND);
}

TEST(WinFolders, AttributesAndUnlink)
{
    TempFolder folder;
    folder.write("f", "x");
    // These are exact compares: a plain folder reports only FILE_ATTRIBUTE_DIRECTORY, and a plain
    // file reports FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(GetFileAttributesA(folder.str().c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(folder.str("f").c_str()), FILE_ATTRIBUTE_NORMAL);
    // A missing last part gives FILE_NOT_FOUND, while a missing parent gives PATH_NOT_FOUND, the
    // same split as the find calls.
    EXPECT_EQ(failure(GetFileAttributesA(folder.str("none").c_str()) != INVALID_FILE_ATTRIBUTES),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(failure(GetFileAttributesA(folder.str("none/x").c_str()) != INVALID_FILE_ATTRIBUTES),
              ERROR_PATH_NOT_FOUND);

    EXPECT_EQ(_unlink(folder.str("f").c_str()), 0);
    // errno is cleared first so that ENOENT can only have come from the second _unlink.
    errno = 0;
    EXPECT_EQ(_unlink(folder.str("f").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(WinMove, ReplacesOnlyWhenAskedAndNeverLosesTheFile)
{
    TempFolder folder;
    folder.write("new.vxv", "new");
    folder.write("old.vxv", "old");

    // Without MOVEFILE_REPLACE_EXISTING, an existing target is refused and left unchanged.
    EXPECT_EQ(failure(MoveFileExA(folder.str("new.vxv").c_str(), folder.str("old.vxv").c_str(), 0)),
              ERROR_ALREADY_EXISTS);
    EXPECT_EQ(folder.read("old.vxv"), "old");

    // The move takes Windows-form paths here and native-form paths elsewhere; both must name the
    // same files.
    EXPECT_TRUE(MoveFileExA(folder.windows("new.vxv").c_str(), folder.windows("old.vxv").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(folder.read("old.vxv"), "new");
    EXPECT_FALSE(fs::exists(folder.path() / "new.vxv"));

    // Onto itself, also spelled differently.
    EXPECT_TRUE(MoveFileExA(folder.str("old.vxv").c_str(), folder.windows("./old.vxv").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(folder.read("old.vxv"), "new");

    EXPECT_EQ(
        failure(MoveFileExA(folder.str("gone").c_str(), folder.str("x").c_str(), MOVEFILE_REPLACE_EXISTING)),
        ERROR_FILE_NOT_FOUND);
    fs::create_directory(folder.path() / "dir");
    // A folder as the target is refused with ERROR_ACCESS_DENIED even when replace is set. A
    // missing parent of the target gives ERROR_PATH_NOT_FOUND. The final read shows that no failed
    // move changed the source.
    EXPECT_EQ(failure(MoveFileExA(folder.str("old.vxv").c_str(), folder.str("dir").c_str(),
                                  MOVEFILE_REPLACE_EXISTING)),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(failure(MoveFileExA(folder.str("old.vxv").c_str(), folder.str("none/x").c_str(), 0)),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(folder.read("old.vxv"), "new");
}

// Needs two file systems; the shared-memory one usually differs from the temporary folder.
TEST(WinMove, CopiesAcrossFileSystems)
{
    TempFolder folder;
    const fs::path other = "/dev/shm";
    struct stat a, b;
    // The test runs only if /dev/shm exists, lies on a different device (st_dev) from the
    // temporary folder, and is writable.
    if (stat(other.c_str(), &a) != 0 || stat(folder.str().c_str(), &b) != 0 || a.st_dev == b.st_dev ||
        access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    // The process id in the name keeps test runs that happen at the same time from sharing one
    // target.
    const fs::path target = other / ("gxwin_move_" + std::to_string(getpid()));
    // The target is filled with "old" first, so the move must replace it. The compare below checks
    // that all 100000 bytes arrived and that the source is gone.
    folder.write("src", std::string(100000, 'q'));
    std::ofstream(target) << "old";

    EXPECT_TRUE(MoveFileExA(folder.str("src").c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(100000, 'q'));
    EXPECT_FALSE(fs::exists(folder.path() / "src"));
    fs::remove(target);
}

TEST(WinPaths, BackslashesDotsDrivesAndRefusedNames)
{
    TempFolder folder;
    // ".." is resolved by name and stops at the root.
    EXPECT_EQ(*WinPath::toNative((folder.windows() + "\\a\\..\\b\\.\\c").c_str()), folder.path() / "b/c");
    EXPECT_EQ(*WinPath::toNative("\\..\\..\\tmp"), fs::path("/tmp"));

    // A path with a drive letter is refused with ERROR_INVALID_DRIVE, and a server-share path with
    // ERROR_BAD_NETPATH.
    EXPECT_EQ(failure(CreateDirectoryA("c:\\gxwin_never", nullptr)), ERROR_INVALID_DRIVE);

    EXPECT_EQ(failure(DeleteFileA("\\\\server\\share\\file")), ERROR_BAD_NETPATH);
    // Each name holds one of the characters <, |, :, ? or *, and each must be refused with
    // ERROR_INVALID_NAME.
    for (const char* bad : {"a<b", "a|b", "dir\\x:y", "a?b", "a*\\b"}) {
        EXPECT_EQ(failure(CreateDirectoryA((folder.str() + "/" + bad).c_str(), nullptr)), ERROR_INVALID_NAME)
            << bad;
    }
    // A single 300-character part goes past the name length limit. The is_empty check then
    // confirms that none of the refused calls created anything.
    EXPECT_EQ(failure(CreateDirectoryA((folder.str() + "/" + std::string(300, 'x')).c_str(), nullptr)),
              ERROR_FILENAME_EXCED_RANGE);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// Reading files from outside: only regular files, never blocking, every
// failure with its reason; one rule for writing, and replacing a file
// through a flushed temporary that interrupted saves do not leave behind.
#include "core/io/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "core/io/safe_write.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/files.h"

namespace morvelin::testing {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("morvelin-io-tests." + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const char* name) const { return (dir / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename());
        std::sort(v.begin(), v.end());
        return v;
    }
    fs::path dir;
};

// A process id that no running process has: a child that has ended.
long EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return long(child);
}

TEST_F(FileIo, ARegularFileIsReadWhole) {
    WriteFile(P("a.ndr"), std::string("abc\0def", 7));
    const FileRead r = ReadRegularFile(P("a.ndr"), 100);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.data, std::string("abc\0def", 7));
    EXPECT_EQ(r.size, 7u);
    const FileRead start = ReadFileStart(P("a.ndr"), 3, 100);
    ASSERT_TRUE(start.ok);
    EXPECT_EQ(start.data, "abc");
    // The identity is that of the file read, for a later look at the path.
    struct stat st {};
    ASSERT_EQ(stat(P("a.ndr").c_str(), &st), 0);
    EXPECT_FALSE(r.missing);
    EXPECT_EQ(r.device, std::uint64_t(st.st_dev));
    EXPECT_EQ(r.inode, std::uint64_t(st.st_ino));
    EXPECT_EQ(r.modifiedNs, std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
}

// What is not a regular file is refused, each with its reason; a FIFO
// without a writer does not block the open.
TEST_F(FileIo, WhatIsNoRegularFileIsRefusedWithItsReason) {
    fs::create_directory(dir / "folder.ndr");
    ASSERT_EQ(mkfifo(P("fifo.ndr").c_str(), 0600), 0);
    WriteFile(P("plain.ndr"), "x");
    struct Case {
        std::string path;
        const char* reason;
        bool missing;  // nothing by that name at all
    } cases[] = {
        {P("folder.ndr"), "it is a folder", false},
        {P("fifo.ndr"), "it is not a regular file", false},
        {P("missing.ndr"), "No such file or directory", true},
        {P("plain.ndr") + "/inside.ndr", "Not a directory", true},
        {"", "no file name was given", false},
    };
    for (const Case& c : cases) {
        // Opening the FIFO must not wait for a writer: each read gets a
        // short bound of its own.
        auto bounded = [&](auto read) {
            if (c.path != P("fifo.ndr")) return read();
            FifoGuard guard(c.path);
            FileRead got = read();
            EXPECT_FALSE(guard.Blocked()) << "opening the FIFO waited for a writer";
            return got;
        };
        const FileRead r = bounded([&] { return ReadRegularFile(c.path, 1000); });
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.reason, c.reason) << c.path;
        EXPECT_EQ(r.missing, c.missing) << c.path;
        EXPECT_TRUE(r.data.empty()) << c.path;
        const FileRead s = bounded([&] { return ReadFileStart(c.path, 10, 1000); });
        EXPECT_FALSE(s.ok) << c.path;
        EXPECT_EQ(s.reason, c.reason) << c.path;
    }
}

// A read error (here the kernel's EIO for an unmapped address of the
// process's own memory file) is a failure with the system's reason.
TEST_F(FileIo, AReadErrorIsAFailureWithTheSystemsReason) {
    const FileRead r = ReadRegularFile("/proc/self/mem", 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "Input/output error");
    EXPECT_TRUE(r.data.empty());
    // A file that says it is empty and then gives more than the limit (as
    // one growing while read): refused, and none of what was read returned.
    const FileRead grew = ReadRegularFile("/proc/self/status", 10);
    EXPECT_FALSE(grew.ok);
    EXPECT_EQ(grew.reason, "it is larger than 10 bytes");
    EXPECT_TRUE(grew.data.empty());
}

// Above the limit nothing is read; the size is told.
TEST_F(FileIo, AFileAboveTheLimitIsRefusedBeforeItIsRead) {
    {
        const int fd = open(P("big.ndr").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 64 * 1024 * 1024 + 1), 0);  // sparse: no disk used
        close(fd);
    }
    const FileRead r = ReadRegularFile(P("big.ndr"), 64 * 1024 * 1024);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "it is larger than 64 MiB");
    EXPECT_EQ(r.size, 64u * 1024 * 1024 + 1);
    EXPECT_TRUE(ReadRegularFile(P("big.ndr"), 64 * 1024 * 1024 + 1).ok);
}

TEST(SizeText, NamesTheUnit) {
    EXPECT_EQ(SizeText(64ull << 20), "64 MiB");
    EXPECT_EQ(SizeText(512 * 1024), "512 KiB");
    EXPECT_EQ(SizeText(1ull << 30), "1 GiB");
    EXPECT_EQ(SizeText(1000), "1000 bytes");
}

// One rule for every writer: no write permission bit is read-only, also
// for root (these tests run as root in CI).
TEST_F(FileIo, AFileWithoutWritePermissionIsReadOnlyForEveryone) {
    WriteFile(P("ro.ndr"), "kept");
    fs::permissions(P("ro.ndr"), fs::perms::owner_read | fs::perms::group_read);
    std::string reason;
    EXPECT_FALSE(MayWriteFile(P("ro.ndr"), &reason));
    EXPECT_EQ(reason, "the file is read-only");
    EXPECT_FALSE(ReplaceFileSafely(P("ro.ndr"), "new", &reason));
    EXPECT_EQ(reason, "the file is read-only");
    EXPECT_EQ(ReadFile(P("ro.ndr")), "kept");
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(MayWriteFile((dir / "sub").string(), &reason));
    EXPECT_EQ(reason, "it is a folder");
    EXPECT_TRUE(MayWriteFile(P("new.ndr")));
    EXPECT_FALSE(MayWriteFile((dir / "no" / "such.ndr").string(), &reason));
    EXPECT_EQ(reason, "the folder: No such file or directory");
}

TEST_F(FileIo, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile) {
    WriteFile(P("p.ndr"), "old");
    fs::permissions(P("p.ndr"), fs::perms::owner_read | fs::perms::owner_write);
    std::string reason;
    ASSERT_TRUE(ReplaceFileSafely(P("p.ndr"), "new content", &reason)) << reason;
    EXPECT_EQ(ReadFile(P("p.ndr")), "new content");
    EXPECT_EQ(fs::status(P("p.ndr")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(), std::vector<std::string>{"p.ndr"});
    // Through a symbolic link: the file it points to is written, the link
    // stays a link.
    fs::create_symlink("p.ndr", dir / "link.ndr");
    ASSERT_TRUE(ReplaceFileSafely(P("link.ndr"), "through the link", &reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(dir / "link.ndr"));
    EXPECT_EQ(ReadFile(P("p.ndr")), "through the link");
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.ndr", "p.ndr"}));
}

// Every save flushes the new file before the rename and the folder after
// it; a flush that fails is a failed save that leaves the target as it was.
TEST_F(FileIo, ASaveFlushesTheFileThenTheFolder) {
    WriteFile(P("f.ndr"), "old");
    std::vector<std::string> flushed;
    const auto previous = SetSyncCall([&](int fd) {
        struct stat st {};
        fstat(fd, &st);
        flushed.push_back(S_ISDIR(st.st_mode)
                              ? "folder"
                              : "file of " + std::to_string(st.st_size) +
                                    (ReadFile(P("f.ndr")) == "old" ? ", before" : ", after"));
        return ::fsync(fd);
    });
    std::string reason;
    EXPECT_TRUE(ReplaceFileSafely(P("f.ndr"), "new data", &reason)) << reason;
    EXPECT_EQ(flushed, (std::vector<std::string>{"file of 8, before", "folder"}));
    SetSyncCall([](int) {
        errno = EIO;
        return -1;
    });
    EXPECT_FALSE(ReplaceFileSafely(P("f.ndr"), "lost", &reason));
    SetSyncCall(previous);
    EXPECT_EQ(reason, "Input/output error");
    EXPECT_EQ(ReadFile(P("f.ndr")), "new data");
    EXPECT_EQ(Names(), std::vector<std::string>{"f.ndr"});
}

// Temporary files of saves killed half way are removed by the next save
// of the same file when their writer no longer runs; those of a running
// writer, of other files and files of other names stay.
TEST_F(FileIo, StaleTemporariesOfTheTargetAreRemovedByTheNextSave) {
    const std::string dead = std::to_string(EndedProcessId());
    const std::string live = std::to_string(long(getpid()));
    const std::vector<std::string> stale = {".p.ndr." + dead + ".a1B2c3"};
    // A link named like a stale temporary is no temporary of ours.
    const std::string link = ".p.ndr." + dead + ".l1n2k3";
    WriteFile(dir / "linked", "the link's file");
    fs::create_symlink("linked", dir / link);
    const std::vector<std::string> kept = {".p.ndr." + live + ".a1B2c3",
                                           ".q.ndr." + dead + ".a1B2c3", ".p.ndr.notapid.a1B2c3",
                                           ".p.ndr.XXXXXX", "p.ndr.bak"};
    for (const auto& n : stale) WriteFile(dir / n, "half");
    for (const auto& n : kept) WriteFile(dir / n, "other");
    std::string reason;
    ASSERT_TRUE(ReplaceFileSafely(P("p.ndr"), "saved", &reason)) << reason;
    std::vector<std::string> expected = kept;
    expected.push_back("p.ndr");
    expected.push_back(link);
    expected.push_back("linked");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    // RemoveStaleTemporaries alone: the other file's stale one goes now.
    EXPECT_EQ(RemoveStaleTemporaries(P("q.ndr")), 1);
    EXPECT_FALSE(fs::exists(dir / (".q.ndr." + dead + ".a1B2c3")));
}

// A write that fails half way (here the file size limit, as a full disk
// would) says why, leaves the target as it was and no temporary file.
TEST_F(FileIo, AFailedReplacementSaysWhyAndLeavesTheTargetAsItWas) {
    WriteFile(P("t.ndr"), "kept");
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string reason;
    const bool ok = ReplaceFileSafely(P("t.ndr"), "a much longer new content", &reason);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(ReadFile(P("t.ndr")), "kept");
    EXPECT_EQ(Names(), std::vector<std::string>{"t.ndr"});
}

}  // namespace
}  // namespace morvelin::testing

// Where the shipped data and the user's files are: a build tree keeps
// both beside its executables; an installed copy reads share/morvelin of
// its prefix and writes only under $XDG_DATA_HOME/morvelin.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/dbase/database_file.h"
#include "core/io/program_folder.h"
#include "core/library/library.h"
#include "core/settings/settings.h"

using namespace morvelin;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_Old)
            setenv(m_Name, m_Old->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

void put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An installed prefix (prefix/bin, prefix/share/morvelin) and a home of
// its own with its data folder, for each test.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(MORVELIN_BINARY_DIR) / "data-folders-test" / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "prefix" / "bin");
        fs::create_directories(dir / "home");
        // No fallback of these tests reaches the real home.
        home.emplace("HOME", (dir / "home").string().c_str());
        SetSettingsPath((dir / "MORVELIN.INI").string());
        SetProgramFolder((dir / "prefix" / "bin").string());
    }
    void TearDown() override {
        home.reset();
        SetProgramFolder("");
        SetSettingsPath("");
        fs::remove_all(dir);
    }
    fs::path shipped() const { return dir / "prefix" / "share" / "morvelin"; }
    fs::path data() const { return dir / "data"; }

    fs::path dir;
    std::optional<ScopedEnv> home;
};

TEST_F(DataFoldersTest, BuildTreeKeepsEverythingBesideItsExecutables) {
    const std::string bin = (dir / "prefix" / "bin").string();
    EXPECT_FALSE(DataFoldersFor(bin, "/xdg").buildTree);
    put(dir / "prefix" / "bin" / kBuildTreeMarker, "");
    const DataFolders f = DataFoldersFor(bin, "/xdg");
    EXPECT_TRUE(f.buildTree);
    EXPECT_EQ(f.shipped, bin);
    EXPECT_EQ(f.user, bin);
}

TEST_F(DataFoldersTest, InstalledReadsShareOfItsPrefixAndWritesTheDataHome) {
    const DataFolders f = DataFoldersFor((dir / "prefix" / "bin").string(), "/xdg/data");
    EXPECT_FALSE(f.buildTree);
    EXPECT_EQ(f.shipped, shipped().string());
    EXPECT_EQ(f.user, "/xdg/data/morvelin");
}

TEST_F(DataFoldersTest, XdgVariablesSetOrUnset) {
    const std::string home = (dir / "home").string();
    const struct {
        const char* value;  // nullptr: unset
        std::string folder;
    } cases[] = {
        {"/xdg/data", "/xdg/data"},
        {"/xdg/data/", "/xdg/data"},
        {nullptr, home + "/.local/share"},
        {"", home + "/.local/share"},
        // A relative value is ignored, as the XDG rules say.
        {"relative/data", home + "/.local/share"},
    };
    for (const auto& c : cases) {
        ScopedEnv x("XDG_DATA_HOME", c.value);
        EXPECT_EQ(XdgFolder("XDG_DATA_HOME", ".local/share"), c.folder)
            << (c.value ? c.value : "(unset)");
    }
    ScopedEnv x("XDG_DATA_HOME", data().string().c_str());
    EXPECT_EQ(CurrentDataFolders().user, (data() / "morvelin").string());
}

TEST_F(DataFoldersTest, AnUploadedDatabaseTakesPrecedenceOverTheShippedOne) {
    ScopedEnv x("XDG_DATA_HOME", data().string().c_str());
    const std::string shippedDb = (shipped() / "ndrdbase.SBS").string();
    const std::string userDb = (data() / "morvelin" / "ndrdbase.SBS").string();
    put(shippedDb, "shipped");
    DatabaseFile f = DatabaseFileName(-1);
    EXPECT_EQ(f.path, shippedDb);
    EXPECT_TRUE(f.isDefault);
    // Get Dbase writes the user's folder, never the prefix.
    EXPECT_EQ(DatabaseUploadPath(-1), userDb);
    EXPECT_EQ(DatabaseUploadPath(1), (data() / "morvelin" / "ndrdbvtn.SBS").string());

    put(userDb, "uploaded");
    f = DatabaseFileName(-1);
    EXPECT_EQ(f.path, userDb);
    EXPECT_TRUE(f.isDefault);
    // A setting naming the shipped file follows the same rule.
    WriteTextSetting("Filenames", "Module Dbase", shippedDb);
    EXPECT_EQ(DatabaseFileName(-1).path, userDb);
    EXPECT_EQ(DatabaseUploadPath(-1), userDb);
    // A file of the user's choice is read and written as it is.
    WriteTextSetting("Filenames", "Module Dbase", "/elsewhere/mine.SBS");
    EXPECT_EQ(DatabaseFileName(-1).path, "/elsewhere/mine.SBS");
    EXPECT_FALSE(DatabaseFileName(-1).isDefault);
    EXPECT_EQ(DatabaseUploadPath(-1), "/elsewhere/mine.SBS");
}

TEST_F(DataFoldersTest, TheBackupKeepsTheDatabaseInUseOnce) {
    ScopedEnv x("XDG_DATA_HOME", data().string().c_str());
    const fs::path userDb = data() / "morvelin" / "ndrdbase.SBS";
    const fs::path backup = data() / "morvelin" / "ndrdbase-previous.SBS";
    EXPECT_EQ(DatabaseBackupPath(userDb.string()), backup.string());

    // Nothing in use: nothing to keep, and nothing said.
    DatabaseBackup b = KeepDatabaseBackup(DatabaseFileName(-1).path, userDb.string());
    EXPECT_TRUE(b.ok);
    EXPECT_TRUE(b.kept.empty());
    EXPECT_EQ(DatabaseBackupDetail(b), "");

    // The first upload of an installed copy keeps the shipped database.
    put(shipped() / "ndrdbase.SBS", "shipped");
    b = KeepDatabaseBackup(DatabaseFileName(-1).path, userDb.string());
    ASSERT_TRUE(b.ok) << b.reason;
    EXPECT_EQ(b.kept, backup.string());
    EXPECT_EQ(readAll(backup), "shipped");
    EXPECT_EQ(DatabaseBackupDetail(b), "The previous database is kept as " + backup.string() + ".");

    // The next keeps the upload it replaces, in the same one file.
    put(userDb, "first upload");
    b = KeepDatabaseBackup(DatabaseFileName(-1).path, userDb.string());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(readAll(backup), "first upload");
    EXPECT_EQ(readAll(shipped() / "ndrdbase.SBS"), "shipped");

    // A backup that cannot be written says so.
    fs::remove(backup);
    fs::create_directories(backup / "in the way");
    b = KeepDatabaseBackup(userDb.string(), userDb.string());
    EXPECT_FALSE(b.ok);
    EXPECT_NE(DatabaseBackupDetail(b).find("could not be kept"), std::string::npos);
}

TEST_F(DataFoldersTest, InstalledLibraryStartsAsACopyOfTheShippedDemoLibrary) {
    ScopedEnv x("XDG_DATA_HOME", data().string().c_str());
    put(shipped() / "LIBRARY" / "library.arc", "index");
    put(shipped() / "LIBRARY" / "delays" / "STEREO00.ndx", "component");
    fs::last_write_time(shipped() / "LIBRARY" / "delays" / "STEREO00.ndx",
                        fs::file_time_type::clock::now() - std::chrono::hours(100));
    EXPECT_EQ(DefaultLibraryFile(), (data() / "morvelin" / "LIBRARY.NDX").string());
    EXPECT_EQ(readAll(data() / "morvelin" / "LIBRARY" / "delays" / "STEREO00.ndx"), "component");
    // With the times the index knows them by.
    EXPECT_EQ(fs::last_write_time(data() / "morvelin" / "LIBRARY" / "delays" / "STEREO00.ndx"),
              fs::last_write_time(shipped() / "LIBRARY" / "delays" / "STEREO00.ndx"));
    // Copied once: the user's own library is never replaced.
    fs::remove(data() / "morvelin" / "LIBRARY" / "library.arc");
    DefaultLibraryFile();
    EXPECT_FALSE(fs::exists(data() / "morvelin" / "LIBRARY" / "library.arc"));
    EXPECT_FALSE(fs::exists(data() / "morvelin" / "LIBRARY.part"));
}

}  // namespace

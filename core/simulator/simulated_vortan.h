// A simulated Vortan, for tests and for people without the device.
//
// It reads the byte stream the editor sends, answers get program with the
// program it holds, stores a program sent to it once it reads with its
// module database (answering code 0, or code 13 with the reason when it
// does not), answers get database with its database as the device sends
// it, and keeps the user files and the setup in a state folder. On
// request it sends texts, error reports and user-object records of its
// own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/dbase/ndr_dbase.h"

namespace morvelin {

struct UserObjectRecord;

inline constexpr const char* kSimProgramFile = "program.ndr";
inline constexpr const char* kSimUserFilesFile = "files.bin";
inline constexpr const char* kSimSetupFile = "nvram.bin";
inline constexpr const char* kSimNoProgramText = "No program loaded";

class SimulatedVortan {
public:
    SimulatedVortan();
    ~SimulatedVortan();

    // The database it holds, from a description text or stored file; the
    // file's bytes are what it answers get database with.
    bool LoadDatabase(const std::string& path);
    const NdrDbase& Database() const { return m_Db; }
    // The folder of its program, user files and setup ("" = keep them in
    // memory only). The program kept there is read at once.
    void SetStateFolder(const std::string& folder);
    void SetAddress(uint8_t address) { m_Address = address; }
    // Off: it takes every message and answers none, as a device that has
    // stopped listening (for reply timeouts).
    void SetAnswering(bool on) { m_Answering = on; }

    const std::string& ProgramText() const { return m_Program; }
    void SetProgramText(std::string text) { m_Program = std::move(text); }
    const std::string& UserFiles() const { return m_Files; }
    const std::string& Setup() const { return m_Setup; }
    void SetUserFiles(std::string bytes);
    void SetSetup(std::string bytes);

    // Bytes from the editor, in any split. Real-time bytes (F8 to FF)
    // inside a message and bytes outside any message are dropped.
    void Feed(const uint8_t* data, std::size_t count);
    void Feed(std::string_view bytes) {
        Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    // Unsolicited messages.
    void SendText(int code, std::string_view text);
    void SendError(std::string_view text);
    void SendUserObject(const UserObjectRecord& record);

    // Each complete message it sends.
    std::function<void(const std::string& message)> send;
    // One line for every message it handles.
    std::function<void(const std::string& line)> log;

private:
    void Handle(const std::string& message);
    void Reply(int code, std::string_view payload);
    void Log(const std::string& line);
    void Store(const char* name, const std::string& bytes);

    NdrDbase m_Db;
    std::string m_DbBytes;
    std::string m_Folder;
    std::string m_Program, m_Files, m_Setup;
    std::string m_Incoming;
    bool m_InMessage = false;
    uint8_t m_Address = 1;
    bool m_Answering = true;
};

}  // namespace morvelin

// A link on an in-memory transport, the editor's receiver role and a
// simulated Vortan, wired together for the comms tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/device/device_receiver.h"
#include "core/io/program_folder.h"
#include "core/link/loopback.h"
#include "core/link/message_receiver.h"
#include "core/link/sysex_codec.h"
#include "core/link/sysex_link.h"
#include "core/simulator/simulated_vortan.h"
#include "core/ui/scripted_ui.h"

namespace morvelin::testing {

inline std::string DemoDatabasePath() {
    return std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt";
}

// A window waiting for a reply; by default one that asked for a program
// (a document's Get).
struct RecordingTarget : ReplyTarget {
    // Plain values copied out during the callback, so a test can look at them after the receiver
    // is gone.
    struct Reply {
        int code;
        bool hasReceiver;
        std::string text;
        ReplyStanding standing;
    };
    std::vector<Reply> replies;
    bool takesProgram = true;
    bool TakesProgram() const override { return takesProgram; }
    void OnDeviceReply(int code, std::unique_ptr<MessageReceiver> r) override {
        // The receiver is destroyed when this returns, so its text is copied here; hasReceiver
        // tells a null receiver from one with empty text.
        replies.push_back({code, r != nullptr, r ? r->Text() : std::string(), AnswerStanding()});
    }
};

// What the link writes goes through out's peer to sim; what sim sends gathers in toEditor until
// the test calls Deliver, which feeds it back through input. The lambdas capture this, so a bench
// must stay where it was built.
class CommsBench : public DeviceHost {
public:
    explicit CommsBench(std::size_t blockSize = 8192) : blockSize(blockSize) {
        // Process id and a counter keep benches apart: the second bench of process 4321 gets
        // morvelin_comms_4321_2.
        folder =
            std::filesystem::temp_directory_path() /
            ("morvelin_comms_" + std::to_string(::getpid()) + "_" + std::to_string(++Serial()));
        // A process that had the same id may have left a folder of this name behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / kBuildTreeMarker).put('\n');
        SetProgramFolder(folder.string());
        auto in = std::make_unique<LoopbackInput>();
        auto o = std::make_unique<LoopbackOutput>();
        // The raw pointers are taken before the endpoints are moved into the link, as the
        // unique_ptrs are null afterwards.
        input = in.get();
        out = o.get();
        out->peer = [this](const std::string& piece) {
            if (simulate) sim.Feed(piece);
        };
        // Only queued, so the test decides when the answer arrives.
        sim.send = [this](const std::string& m) { toEditor += m; };
        link.SetEndpoints(std::move(in), std::move(o));
        link.SetLinkReceiver(&receiver);
    }
    ~CommsBench() override {
        SetProgramFolder(std::string());
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(folder, ec);
    }

    // Hands what the simulated device has sent to the link.
    void Deliver() {
        std::string m;
        // Emptied before Receive runs, so anything sim sends meanwhile waits for the next Deliver
        // instead of mixing with m.
        m.swap(toEditor);
        input->Receive(m, blockSize);
    }

    NdrDbase& Database() override { return db; }
    void DatabaseReplaced(NdrDbase::OperatorList old) override {
        ++replaced;
        // Holds the old list until the next replacement or the bench's end.
        kept = std::move(old);
    }
    void ShowText(int, const std::string& text) override { texts.push_back(text); }
    // Boxes kept open (modeless) when keepBoxesOpen; programs opened in
    // windows of their own when openPrograms.
    bool ShowDeviceError(const std::string& text) override {
        if (!keepBoxesOpen) return DeviceHost::ShowDeviceError(text);
        openBoxes.push_back(text);
        return true;
    }
    bool OpenArrivedProgram(const std::string& text, ProgramArrival how) override {
        // With openPrograms off, false is returned and nothing is recorded.
        if (!openPrograms) return false;
        arrived.push_back({text, how});
        return true;
    }
    void Noted(const std::string& line) override { notes.push_back(line); }
    void ShowUserObject(const UserObjectRecord& r) override { objects.push_back(r); }
    std::string UploadFolder() const override {
        return uploadFolder.empty() ? folder.string() : uploadFolder;
    }

    static int& Serial() {
        static int n = 0;
        return n;
    }

    ScriptedUi ui;
    std::filesystem::path folder;
    std::string uploadFolder;  // when set: in place of the folder for uploads
    std::size_t blockSize;
    NdrDbase db;
    NdrDbase::OperatorList kept;
    int replaced = 0;
    std::vector<std::string> texts;
    std::vector<UserObjectRecord> objects;
    bool keepBoxesOpen = false;
    std::vector<std::string> openBoxes;
    bool openPrograms = false;
    std::vector<std::pair<std::string, ProgramArrival>> arrived;
    std::vector<std::string> notes;
    SysexLink link;
    DeviceReceiver receiver{*this};
    LoopbackInput* input = nullptr;
    LoopbackOutput* out = nullptr;
    SimulatedVortan sim;
    // Read for each piece: while false, what the link sends is dropped, not kept for later, so the
    // device stays silent.
    bool simulate = true;
    std::string toEditor;
};

inline std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    // Keeps the low eight bits, so 0x1F0 becomes 0xF0; a 0 is appended like any other byte.
    for (int b : list) s += char(uint8_t(b));
    return s;
}

}  // namespace morvelin::testing

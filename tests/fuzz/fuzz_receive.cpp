// The receive path: bytes from a device go through the link's framing
// and the editor's receiver role, with a request waiting for its answer
// and every save dialog answered with a file in a scratch folder. The
// first byte chooses how the rest is cut into runs (as a line delivers
// them). Aborts when a file appears in the scratch folder under a name
// nothing may write there.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/device/device_receiver.h"
#include "core/io/program_folder.h"
#include "core/link/message_receiver.h"
#include "core/link/sysex_codec.h"
#include "core/link/sysex_link.h"
#include "core/ui/scripted_ui.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

using namespace morvelin;

struct Host : DeviceHost {
    std::filesystem::path folder;
    NdrDbase db;
    NdrDbase::OperatorList kept;
    NdrDbase& Database() override { return db; }
    void DatabaseReplaced(NdrDbase::OperatorList old) override { kept = std::move(old); }
    void ShowText(int, const std::string&) override {}
    void ShowUserObject(const UserObjectRecord&) override {}
    std::string UploadFolder() const override { return folder.string(); }
};

struct Waiting : ReplyTarget {
    void OnDeviceReply(int, std::unique_ptr<MessageReceiver> r) override {
        if (r) (void)r->Text();
    }
};

// The names the receive path may write in its folder: the upload file,
// the database it becomes (and the copy it keeps), and the file the save
// dialog was answered with.
bool Expected(const std::string& name) {
    return name == "dump.bin" || name.rfind("ndrdbase", 0) == 0;
}

}  // namespace

int FuzzReceive(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ScriptedUi ui;
    Host host;
    host.folder = std::filesystem::temp_directory_path() /
                  ("morvelin-fuzz-receive-" + std::to_string(::getpid()));
    std::filesystem::remove_all(host.folder);
    std::filesystem::create_directories(host.folder);
    SetProgramFolder(host.folder.string());
    for (int i = 0; i < 16; ++i) ui.saveAnswers.push_back((host.folder / "dump.bin").string());
    {
        SysexLink link;
        DeviceReceiver receiver(host);
        link.SetLinkReceiver(&receiver);
        Waiting target;
        link.Request(&target, kCodeGetProgram, {}, true);  // no endpoints: only waits
        const std::size_t run = 1 + data[0] % 97;
        for (std::size_t at = 1; at < size; at += run)
            link.ReceiveBlock(data + at, std::min(run, size - at));
    }
    for (const auto& entry : std::filesystem::directory_iterator(host.folder))
        if (!Expected(entry.path().filename().string())) std::abort();
    SetProgramFolder(std::string());
    std::filesystem::remove_all(host.folder);
    return 0;
}

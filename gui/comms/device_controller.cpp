#include "gui/comms/device_controller.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "core/device/device_ops.h"
#include "core/endpoints/endpoints.h"
#include "core/endpoints/jack_session.h"
#include "core/endpoints/serial_port.h"
#include "core/link/file_output.h"
#include "core/link/link_settings.h"
#include "core/link/message_receiver.h"
#include "core/link/monitor_log.h"
#include "core/link/sysex_codec.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"
#include "gui/app/morvelin_doc.h"
#include "gui/comms/comms_type_dialog.h"
#include "gui/comms/midi_config_dialog.h"
#include "gui/comms/midi_monitor.h"
#include "gui/comms/serial_dialog.h"
#include "gui/comms/text_dialog.h"
#include "gui/comms/user_object_window.h"
#include "gui/textdoc/text_view.h"

namespace morvelin {

// Receives the reply for one document: a program is loaded into it.
class DeviceController::DocumentTarget : public ReplyTarget {
public:
    DocumentTarget(DeviceController* owner, CMorvelinDoc* doc) : m_Owner(owner), m_Doc(doc) {}
    void OnDeviceReply(int code, std::unique_ptr<MessageReceiver> receiver) override {
        if (!m_Doc || !receiver) return;
        if (code != kCodeProgram && code != kCodeProgramErrorsOnScreen) return;
        m_Pending = receiver->Text();
        m_PendingUpdate = update;
        m_HavePending = true;
        update = false;
        ApplyPending();
    }
    // A modal dialog may stand in the middle of a command that holds the
    // program's modules (the naming dialog of Combine Modules, a file
    // chooser): replacing them then would pull them from under it. The
    // received program waits until the dialog has closed.
    void ApplyPending() {
        if (!m_HavePending || !m_Doc) return;
        if (QApplication::activeModalWidget()) {
            QPointer<CMorvelinDoc> doc = m_Doc;
            QTimer::singleShot(kPendingRetryMs, m_Owner, [owner = m_Owner, doc] {
                if (DocumentTarget* t = doc ? owner->FindTarget(doc) : nullptr) t->ApplyPending();
            });
            return;
        }
        m_HavePending = false;
        const std::string text = std::move(m_Pending);
        m_Pending.clear();
        if (m_PendingUpdate) {
            if (UpdateParameters(m_Doc->Editing(), text) > 0) m_Doc->UpdateAllViews(nullptr);
            return;
        }
        m_Doc->LoadReceivedText(text);
    }
    // The next program received is merged, not loaded.
    bool update = false;

private:
    static constexpr int kPendingRetryMs = 100;
    DeviceController* m_Owner;
    QPointer<CMorvelinDoc> m_Doc;
    std::string m_Pending;
    bool m_PendingUpdate = false;
    bool m_HavePending = false;
};

// Receives the reply for a text window's Send. The device's acceptance
// and error report have been shown by then (status, "Vortan Error"); the
// view is told the code. A message the window cannot use (the device
// answered with data) is offered for saving, as one nobody asked for, so
// it is not lost.
class DeviceController::TextTarget : public ReplyTarget {
public:
    TextTarget(CTextVw* view, DeviceReceiver& receiver) : m_View(view), m_Receiver(receiver) {}
    void OnDeviceReply(int code, std::unique_ptr<MessageReceiver> receiver) override {
        if (receiver && code != kCodeAccepted && code != kCodeAccepted23) {
            m_Receiver.SaveMessage(*receiver, code);
        }
        if (m_View) m_View->OnDeviceReply(code);
    }

private:
    QPointer<CTextVw> m_View;
    DeviceReceiver& m_Receiver;
};

DeviceController::DeviceController(QWidget* frame, NdrDbase& database)
    : m_FrameWindow(frame),
      m_Database(database),
      m_UserObjects(new UserObjectWindow),
      m_Log(new MonitorLog) {
    m_Link.SetLinkReceiver(&m_Receiver);
    m_Started.start();
    m_Link.SetMonitor([this](bool outgoing, std::string_view bytes) {
        m_Log->Add(double(m_Started.elapsed()) / 1000.0, outgoing, bytes);
        if (m_Monitor && m_Monitor->isVisible()) m_Monitor->Refresh();
    });
    // Cancels, drops, timeouts and failures are lines of their own in the
    // monitor's record.
    m_Link.SetEventHandler([this](const LinkEvent& e) {
        if (e.kind == LinkEvent::kSent || e.kind == LinkEvent::kReceived ||
            e.kind == LinkEvent::kState)
            return;
        m_Log->AddNote(double(m_Started.elapsed()) / 1000.0,
                       e.kind == LinkEvent::kCancelled && e.text.rfind("send", 0) == 0, e.text);
        if (m_Monitor && m_Monitor->isVisible()) m_Monitor->Refresh();
    });
}

DeviceController::~DeviceController() {
    m_Link.SetEndpoints(nullptr, nullptr);
    m_Targets.clear();
    m_TextTargets.clear();
}

void DeviceController::ConfigureLink() {
    const LinkSettings s = LinkSettings::Read();
    m_Link.SetPieceSize(s.pieceSize);
    m_Link.SetAddress(s.address);
    m_Link.SetReplyTimeout(s.replyTimeout);
    const int t = s.transport;
    m_Transport = t;
    if (t == kTransportNone) {
        // A first start: MIDI until asked, and the question once the main
        // window stands, with MIDI chosen (Cancel keeps it, and the next
        // start asks again).
        m_Transport = kTransportMidi;
        m_TransportStored = false;
        QTimer::singleShot(0, this, [this] {
            ChooseTransport();
            if (m_FrameWindow) m_FrameWindow->activateWindow();
        });
    }
    CreateEndpoints();
    // The notice only where chosen ports are missing: before any choice
    // the first ports there are stand in.
    if (m_Transport != kTransportMidi || s.midiPortsChosen) m_Link.CheckConfiguration();
}

void DeviceController::ChooseTransport() {
    CommsTypeDialog dlg(m_FrameWindow, m_Transport);
    if (dlg.exec() != QDialog::Accepted) return;
    const int choice = dlg.Choice();
    if (choice < 0 || (choice == m_Transport && m_TransportStored)) return;
    WriteTransportSetting(choice);
    m_TransportStored = true;
    if (choice == m_Transport) return;
    const bool made = m_Transport != kTransportNone;
    m_Transport = choice;
    if (made) {
        CreateEndpoints();
        m_Link.CheckConfiguration();
    }
}

void DeviceController::CreateEndpoints() {
    const LinkSettings settings = LinkSettings::Read();
    TransportChoice choice = ChoiceFromSettings(settings);
    choice.transport = m_Transport;
    // Where no MIDI system runs, one line says so once (libjack's own
    // complaints are kept quiet by the endpoints).
    static bool toldMidiOff = false;
    if (m_Transport == kTransportMidi && !m_MidiPorts && choice.midiApi == MidiApi::Jack &&
        !toldMidiOff && !JackSession::Get().Open()) {
        toldMidiOff = true;
        std::fprintf(stderr, "morvelin: MIDI is off: %s\n",
                     settings.midiSystem.empty() ? "no ALSA sequencer and no JACK server running"
                                                 : "no JACK server running");
    }
    MakeEndpoints(m_Link, choice, m_MidiPorts.get());
}

DeviceController::DocumentTarget* DeviceController::FindTarget(CMorvelinDoc* doc) const {
    auto it = m_Targets.find(doc);
    return it != m_Targets.end() ? it->second.get() : nullptr;
}

DeviceController::DocumentTarget* DeviceController::TargetFor(CMorvelinDoc* doc) {
    if (DocumentTarget* t = FindTarget(doc)) return t;
    auto target = std::make_unique<DocumentTarget>(this, doc);
    DocumentTarget* raw = target.get();
    m_Targets.emplace(doc, std::move(target));
    connect(doc, &QObject::destroyed, this, [this, doc] { m_Targets.erase(doc); });
    return raw;
}

void DeviceController::SetMidiPorts(std::shared_ptr<const MidiPortList> ports) {
    m_MidiPorts = std::move(ports);
    CreateEndpoints();
}

DeviceController::TextTarget* DeviceController::TargetFor(CTextVw* view) {
    auto it = m_TextTargets.find(view);
    if (it != m_TextTargets.end()) return it->second.get();
    auto target = std::make_unique<TextTarget>(view, m_Receiver);
    TextTarget* raw = target.get();
    m_TextTargets.emplace(view, std::move(target));
    // A window closed while its answer is awaited is forgotten by the link
    // (the target's end), and the answer is handled as nobody's.
    connect(view, &QObject::destroyed, this, [this, view] { m_TextTargets.erase(view); });
    return raw;
}

void DeviceController::Get(CMorvelinDoc* doc) {
    if (!doc) return;
    if (!ConfirmGet(doc->IsModified())) return;
    DocumentTarget* target = TargetFor(doc);
    target->update = false;
    if (GetProgram(m_Link, target) == 0) doc->SetModifiedFlag(false);
}

void DeviceController::UpdateParams(CMorvelinDoc* doc) {
    if (!doc) return;
    DocumentTarget* target = TargetFor(doc);
    target->update = true;
    if (GetProgram(m_Link, target) != 0) target->update = false;
}

void DeviceController::Send(CMorvelinDoc* doc) {
    if (!doc || !doc->Program()) return;
    SendProgram(m_Link, TargetFor(doc), *doc->Program());
}

void DeviceController::SendText(CTextVw* view, const std::string& text) {
    morvelin::SendText(m_Link, view ? TargetFor(view) : nullptr, text);
}

void DeviceController::GetDbase() { GetDatabase(m_Link); }
void DeviceController::GetUserFiles() { morvelin::GetUserFiles(m_Link); }
void DeviceController::GetSetup() { morvelin::GetSetup(m_Link); }
void DeviceController::SendUserFiles() { ChooseAndSendDump(m_Link, kCodeUserFiles); }
void DeviceController::SendSetup() { ChooseAndSendDump(m_Link, kCodeSetup); }
void DeviceController::ShowMonitor() {
    if (!m_Monitor) m_Monitor = new MidiMonitor(m_FrameWindow, *m_Log);
    m_Monitor->Refresh();
    m_Monitor->show();
    m_Monitor->raise();
}

void DeviceController::Disconnect() { m_Link.Disconnect(); }

void DeviceController::Config() {
    OutputDevice* out = m_Link.Output();
    if (!out) return;
    if (m_Transport == kTransportSerial) {
        SerialDialog dlg(m_FrameWindow);
        if (dlg.exec() != QDialog::Accepted) return;
        // An open port takes the new settings at once (another port is
        // opened by the next message).
        if (auto* port = dynamic_cast<SerialPort*>(out)) port->SetSettings(SerialSettings::Read());
        return;
    }
    if (m_Transport != kTransportMidi) return;
    const std::string system = LinkSettings::Read().midiSystem;
    const MidiPortList& ports = m_MidiPorts ? *m_MidiPorts : SystemMidiPorts(system);
    InputDevice* in = m_Link.Input();
    MidiConfigDialog dlg(m_FrameWindow, in ? in->DeviceNumber() : 0, out->DeviceNumber(), ports,
                         !m_MidiPorts);
    if (dlg.exec() != QDialog::Accepted) return;
    if (!m_MidiPorts && LinkSettings::Read().midiSystem != system) {
        // Another MIDI system: endpoints of that system, on the ports
        // chosen from its list.
        CreateEndpoints();
        return;
    }
    if (in) in->SetDeviceNumber(dlg.InputNumber());
    out->SetDeviceNumber(dlg.OutputNumber());
}

bool DeviceController::Connected() const { return m_Link.Output() && m_Link.Output()->IsOpen(); }

std::string DeviceController::ConfigText() const {
    if (!m_Link.Output() || m_Link.Output()->TypeName().empty()) return std::string();
    return m_Link.Output()->TypeName() + " config";
}

void DeviceController::DatabaseReplaced(NdrDbase::OperatorList old) {
    m_Retired.push_back(std::move(old));
    emit databaseReplaced();
}

void DeviceController::ShowText(const std::string& text) {
    auto* w = new TextDialog(QString::fromLatin1(text.data(), int(text.size())));
    w->show();
}

void DeviceController::ShowUserObject(const UserObjectRecord& record) {
    m_UserObjects->Show(record);
}

}  // namespace morvelin

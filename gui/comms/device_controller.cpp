#include "gui/comms/device_controller.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

#include "core/commands/commands.h"
#include "core/device/device_ops.h"
#include "core/endpoints/endpoints.h"
#include "core/endpoints/jack_session.h"
#include "core/endpoints/serial_port.h"
#include "core/link/file_output.h"
#include "core/link/link_settings.h"
#include "core/link/message_receiver.h"
#include "core/link/monitor_log.h"
#include "core/link/serial_line.h"
#include "core/link/sysex_codec.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/text_frame.h"
#include "gui/app/title_fit.h"
#include "gui/app/ui_texts.h"
#include "gui/comms/comms_type_dialog.h"
#include "gui/comms/midi_config_dialog.h"
#include "gui/comms/midi_controller_dialog.h"
#include "gui/comms/midi_monitor.h"
#include "gui/comms/serial_dialog.h"
#include "gui/comms/text_dialog.h"
#include "gui/comms/user_object_window.h"
#include "gui/diff/compare_window.h"
#include "gui/textdoc/text_view.h"
#include "gui/textview/program_view.h"

namespace morvelin {

// Receives the reply for one document: the program of a Get is loaded
// into it, the values of an Update params put into its modules. A Send's
// target takes no program: what the device sends then is a program of its
// own (DeviceReceiver decides, from where the request stood).
class DeviceController::DocumentTarget : public ReplyTarget {
public:
    enum class Asked { Get, UpdateParams, Send, Compare };
    DocumentTarget(DeviceController* owner, CMorvelinDoc* doc) : m_Owner(owner), m_Doc(doc) {}
    bool TakesProgram() const override { return asked != Asked::Send; }
    void OnDeviceReply(int code, std::unique_ptr<MessageReceiver> receiver) override {
        if (!receiver || !IsProgramCode(code)) return;
        if (!m_Doc) {
            m_Owner->OpenArrived(receiver->Text(), ProgramArrival::Unasked);
            return;
        }
        if (asked == Asked::Compare) {
            // Into a comparison beside the document, never into it.
            QPointer<CMorvelinDoc> doc = m_Doc;
            const std::string text = receiver->Text();
            QTimer::singleShot(0, m_Owner, [doc, text] {
                if (doc) ShowDeviceComparison(doc, text);
            });
            return;
        }
        m_Pending = receiver->Text();
        m_PendingUpdate = asked == Asked::UpdateParams;
        m_HavePending = true;
        // From the event loop: its question or box ("Loading file from
        // MIDI", "Presets not the same") must not hold up the line.
        ApplyLater(0);
    }
    void ApplyLater(int ms) {
        QPointer<CMorvelinDoc> doc = m_Doc;
        QTimer::singleShot(ms, m_Owner, [owner = m_Owner, doc] {
            if (DocumentTarget* t = doc ? owner->FindTarget(doc) : nullptr) t->ApplyPending();
        });
    }
    // A modal dialog may stand in the middle of a command that holds the
    // program's modules (the naming dialog of Combine Modules, a file
    // chooser): replacing them then would pull them from under it. The
    // received program waits until the dialog has closed.
    void ApplyPending() {
        if (!m_HavePending || !m_Doc) return;
        if (QApplication::activeModalWidget()) {
            ApplyLater(kPendingRetryMs);
            return;
        }
        m_HavePending = false;
        const std::string text = std::move(m_Pending);
        m_Pending.clear();
        if (m_PendingUpdate) {
            if (UpdateParameters(m_Doc->Editing(), text) > 0) m_Doc->UpdateAllViews(nullptr);
            return;
        }
        // Changed since the request went: the question again, and a No
        // keeps both (the program goes to a window of its own).
        if (m_Doc->IsModified() && !ConfirmGet(true)) {
            m_Owner->OpenArrived(text, ProgramArrival::Unasked);
            return;
        }
        m_Doc->LoadReceivedText(text);
    }
    // What the document asked for last.
    Asked asked = Asked::Get;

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
        m_Log->Add(double(m_Started.elapsed()) / 1000.0, outgoing, bytes,
                   QDateTime::currentMSecsSinceEpoch());
        RefreshMonitor();
        // Something came after all: the Retry box has no more to ask.
        if (!outgoing && m_RetryBox) m_RetryBox->close();
    });
    m_MonitorRefresh.setSingleShot(true);
    m_MonitorRefresh.setInterval(100);
    connect(&m_MonitorRefresh, &QTimer::timeout, this, [this] {
        if (m_Monitor && m_Monitor->isVisible()) m_Monitor->Refresh();
    });
    // Cancels, drops, timeouts, failures and the link's own lines (errors
    // reported, control changes) are lines of their own in the monitor's
    // record, each once.
    m_Link.SetEventHandler([this](const LinkEvent& e) {
        switch (e.kind) {
        case LinkEvent::kState:
        case LinkEvent::kSent:
        case LinkEvent::kReceived: return;
        case LinkEvent::kNote:
            if (m_TestNotes) m_TestNotes(e.text);
            break;
        case LinkEvent::kFailed:
            if (m_TestNotes) m_TestNotes("Error: " + e.text);
            Noted(e.caption + ": " + e.text);
            return;
        default: break;
        }
        Noted(e.text);
        if (e.kind == LinkEvent::kTimedOut) OfferRetry();
    });
    SerialDialog::SetTester([this](const SerialSettings& s) { return TestSerial(s); });
    MidiConfigDialog::SetTester([this](int in, int out) { return TestMidi(in, out); });
}

DeviceController::~DeviceController() {
    SerialDialog::SetTester(nullptr);
    MidiConfigDialog::SetTester(nullptr);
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
    // The document's address is used as a map key and not dereferenced, as the object is already
    // being destroyed. Without the erase, a new document at the same address would find the old
    // target, whose m_Doc is null, and its replies would be dropped.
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
    target->asked = DocumentTarget::Asked::Get;
    QPointer<CMorvelinDoc> d = doc;
    m_Retry = [this, d] {
        if (d) Get(d);
    };
    if (GetProgram(m_Link, target) == 0) doc->SetModifiedFlag(false);
}

void DeviceController::GetForComparison(CMorvelinDoc* doc) {
    if (!doc) return;
    DocumentTarget* target = TargetFor(doc);
    target->asked = DocumentTarget::Asked::Compare;
    QPointer<CMorvelinDoc> d = doc;
    m_Retry = [this, d] {
        if (d) GetForComparison(d);
    };
    GetProgram(m_Link, target);
}

void DeviceController::UpdateParams(CMorvelinDoc* doc) {
    if (!doc) return;
    DocumentTarget* target = TargetFor(doc);
    target->asked = DocumentTarget::Asked::UpdateParams;
    QPointer<CMorvelinDoc> d = doc;
    m_Retry = [this, d] {
        if (d) UpdateParams(d);
    };
    GetProgram(m_Link, target);
}

void DeviceController::Send(CMorvelinDoc* doc) {
    if (!doc || !doc->Program()) return;
    DocumentTarget* target = TargetFor(doc);
    target->asked = DocumentTarget::Asked::Send;
    QPointer<CMorvelinDoc> d = doc;
    m_Retry = [this, d] {
        if (d) Send(d);
    };
    SendProgram(m_Link, target, *doc->Program());
}

void DeviceController::SendText(CTextVw* view, const std::string& text) {
    m_Retry = nullptr;
    morvelin::SendText(m_Link, view ? TargetFor(view) : nullptr, text);
}

void DeviceController::GetDbase() {
    m_Retry = [this] { GetDbase(); };
    GetDatabase(m_Link);
}
void DeviceController::GetUserFiles() {
    m_Retry = [this] { GetUserFiles(); };
    morvelin::GetUserFiles(m_Link);
}
void DeviceController::GetSetup() {
    m_Retry = [this] { GetSetup(); };
    morvelin::GetSetup(m_Link);
}
void DeviceController::SendUserFiles() { ChooseAndSendDump(m_Link, kCodeUserFiles); }
void DeviceController::SendSetup() { ChooseAndSendDump(m_Link, kCodeSetup); }
void DeviceController::ShowMonitor() {
    if (!m_Monitor) m_Monitor = new MidiMonitor(m_FrameWindow, *m_Log);
    m_Monitor->Refresh();
    m_Monitor->show();
    m_Monitor->raise();
}

void DeviceController::Disconnect() { m_Link.Disconnect(); }

void DeviceController::Connect() { m_Link.Connect(); }

QString DeviceController::TestSerial(const SerialSettings& shown) {
    auto* port = dynamic_cast<SerialPort*>(m_Link.Output());
    if (!port) return Tr("There is no serial port to test.");
    if (m_Link.Busy() || m_Link.Receiving()) return Tr(kTestBusyText);
    // The port takes the settings shown for the test only; its own come
    // back after it, and the stored ones are never touched.
    const SerialSettings own = port->Settings();
    const bool wasOpen = Connected();
    m_Link.CloseAll();
    port->SetSettings(shown);
    const QString result = RunTest(QString::fromStdString(shown.port));
    m_Link.CloseAll();
    port->SetSettings(own);
    if (wasOpen) m_Link.Connect();
    return result;
}

QString DeviceController::TestMidi(int in, int out) {
    OutputDevice* o = m_Link.Output();
    InputDevice* i = m_Link.Input();
    if (!o || m_Transport != kTransportMidi) return Tr("There is no MIDI output to test.");
    if (m_Link.Busy() || m_Link.Receiving()) return Tr(kTestBusyText);
    const int oldOut = o->DeviceNumber(), oldIn = i ? i->DeviceNumber() : 0;
    const bool wasOpen = Connected();
    m_Link.CloseAll();
    o->SetDeviceNumber(out);
    if (i) i->SetDeviceNumber(in);
    const QString result = RunTest(Tr("the MIDI ports chosen"));
    m_Link.CloseAll();
    o->SetDeviceNumber(oldOut);
    if (i) i->SetDeviceNumber(oldIn);
    if (wasOpen) m_Link.Connect();
    return result;
}

QString DeviceController::RunTest(const QString& where) {
    if (m_Link.Busy() || m_Link.Receiving()) return Tr(kTestBusyText);
    // Takes the next message whatever it is; no document is involved.
    struct Probe : ReplyTarget {
        bool got = false;
        int code = -1;
        std::size_t size = 0;
        bool TakesProgram() const override { return true; }
        void OnDeviceReply(int c, std::unique_ptr<MessageReceiver> r) override {
            got = true;
            code = c;
            size = r ? r->Size() : 0;
        }
    } probe;
    std::string error;
    m_Testing = true;
    auto noteError = [&](const std::string& line) {
        if (line.rfind("Error: ", 0) == 0) error = line.substr(7);
    };
    m_TestNotes = noteError;
    const int sent = GetProgram(m_Link, &probe);
    QElapsedTimer waited;
    waited.start();
    while (sent == 0 && !probe.got && waited.elapsed() < kTestWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    m_TestNotes = nullptr;
    m_Testing = false;
    // The test has waited; the link does not go on waiting for it.
    if (!probe.got) m_Link.StopAwaiting();
    if (sent != 0)
        return Tr("The request could not be sent: %1")
            .arg(QString::fromStdString(error.empty() ? MidiErrorText(sent) : error));
    if (!probe.got)
        return Tr("The request went out on %1, but nothing came back within %2 s. Check the "
                  "cable, the port settings and the Vortan's MIDI ID.")
            .arg(where)
            .arg(kTestWaitMs / 1000);
    if (IsProgramCode(probe.code))
        return Tr("The Vortan answered with its program (%1 bytes).").arg(probe.size);
    if (probe.code == kCodeDeviceError) return Tr("The Vortan answered with an error report.");
    return Tr("The Vortan answered with a message of code %1.").arg(probe.code);
}

void DeviceController::OfferRetry() {
    if (m_Testing || !m_Retry || m_RetryBox) return;
    // Modeless: an answer still on its way (a slow line) is taken while
    // the box is open, and closes it.
    auto* box = new MessageBox(QMessageBox::Warning, QString::fromLatin1(kCommunicationsCaption),
                               QString::fromLatin1(kNoReplyText),
                               QMessageBox::Retry | QMessageBox::Cancel, m_FrameWindow);
    box->setObjectName(QStringLiteral("NoReply"));
    box->setInformativeText(Tr("The request went out, but nothing came back within %1 s.")
                                .arg(LinkSettings::Read().replyTimeout));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (result == QMessageBox::Retry && m_Retry) {
            // Run after the box is gone, so a new "no reply" can ask again.
            QTimer::singleShot(0, this, [this] {
                if (auto retry = m_Retry) retry();
            });
        }
    });
    m_RetryBox = box;
    box->show();
}

std::string DeviceController::LinkStateText() const {
    std::string transport;
    switch (m_Transport) {
    case kTransportSerial: {
        const auto* port = dynamic_cast<const SerialPort*>(m_Link.Output());
        transport = "Serial " + (port ? port->Settings().port : SerialSettings::Read().port);
        break;
    }
    case kTransportFile: transport = "To file"; break;
    default: transport = "MIDI"; break;
    }
    // The link's own state; only the wait for an answer is the
    // controller's word on top of an open line.
    std::string state;
    switch (m_Link.State()) {
    case LinkState::Sending: {
        const std::size_t total = m_Link.TransferTotal();
        state = "sending " +
                std::to_string(total ? int(uint64_t(m_Link.BytesSent()) * 100 / total) : 0) + " %";
        break;
    }
    case LinkState::Receiving: state = "receiving"; break;
    case LinkState::Failed: state = "failed"; break;
    case LinkState::Open:
    case LinkState::Closed:
        if (m_Link.AwaitingReply())
            state = "awaiting reply";
        else
            state = m_Link.State() == LinkState::Open ? "open" : "closed";
        break;
    }
    // Reports held back while ten boxes are open stay counted here, where
    // the status line's next text does not cover them.
    if (m_Receiver.ErrorsNotShown() > 0)
        state += ", " + std::to_string(m_Receiver.ErrorsNotShown()) + kErrorsNotShownText;
    return transport + ": " + state;
}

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
    // The old operators are stored before the signal, so they are still alive while its receivers
    // switch to the new ones.
    m_Retired.push_back(std::move(old));
    emit databaseReplaced();
}

void DeviceController::ShowText(int code, const std::string& text) {
    const QString t = QString::fromLatin1(text.data(), int(text.size()));
    // A few windows, then the texts go into the newest window of their
    // code, which counts them: a device that floods the line opens no
    // more windows.
    std::erase_if(m_TextWindows, [](const QPointer<TextDialog>& w) { return !w; });
    if (int(m_TextWindows.size()) >= kMaxTextWindows) {
        for (auto it = m_TextWindows.rbegin(); it != m_TextWindows.rend(); ++it)
            if ((*it)->Code() == code) {
                (*it)->Append(t);
                return;
            }
    }
    auto* w = new TextDialog(t, code);
    m_TextWindows.push_back(w);
    w->show();
}

bool DeviceController::ShowDeviceError(const std::string& text) {
    // Modeless, so the device's input goes on while the box is open, and
    // up to ten stand side by side (the frame counts them).
    // Over a dialog that is open (the Test of a configuration), the box
    // belongs to it, so it can be closed while the dialog stays.
    QWidget* owner = QApplication::activeModalWidget();
    auto* box = new MessageBox(QMessageBox::Warning, QString::fromLatin1(kDeviceErrorCaption),
                               QString::fromLatin1(text.data(), int(text.size())), QMessageBox::Ok,
                               owner ? owner : m_FrameWindow.data());
    box->setObjectName(QStringLiteral("VortanError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Counted down when it goes, however it goes (closed, or with the
    // window it belongs to).
    connect(box, &QObject::destroyed, this, [this] { m_Receiver.ErrorBoxClosed(); });
    const int step = 24 * (m_Receiver.OpenErrorBoxes() - 1);
    if (m_FrameWindow) box->move(m_FrameWindow->geometry().center() + QPoint(step, step));
    box->show();
    return true;
}

bool DeviceController::OpenArrivedProgram(const std::string& text, ProgramArrival) {
    return m_OpenProgram && m_OpenProgram(text);
}

void DeviceController::OpenArrived(const std::string& text, ProgramArrival how) {
    if (OpenArrivedProgram(text, how)) {
        ui().setStatusText(kProgramKeptApartText);
        Noted(kProgramKeptApartText);
        return;
    }
    // No window for it: offered for saving as the program it is.
    MessageReceiver r;
    r.Append(BuildMessage(m_Link.Address(), kCodeProgram, text));
    m_Receiver.SaveMessage(r, kCodeProgram);
}

void DeviceController::Noted(const std::string& line) {
    m_Log->AddNote(double(m_Started.elapsed()) / 1000.0, line, QDateTime::currentMSecsSinceEpoch());
    RefreshMonitor();
}

void DeviceController::Later(std::function<void()> step) {
    QTimer::singleShot(0, this, std::move(step));
}

void DeviceController::RefreshMonitor() {
    // A flood refreshes the window a few times a second, not once a
    // message.
    if (m_Monitor && m_Monitor->isVisible() && !m_MonitorRefresh.isActive())
        m_MonitorRefresh.start();
}

void DeviceController::ShowUserObject(const UserObjectRecord& record) {
    m_UserObjects->Show(record);
}

bool DeviceController::OnCommand(int id, const DeviceCommandScope& scope) {
    switch (id) {
    case cmd::kMidiGet:
        // Get clears the selection: the modules it names are replaced.
        if (ProgramView* v = scope.view) {
            v->CommitFieldEdit();
            v->InvalidateSelection();
            v->Selection().Clear();
        }
        Get(scope.document);
        return true;
    case cmd::kMidiSend:
        if (CTextFrame* t = scope.textFrame)
            t->View()->RequestSend();
        else
            Send(scope.document);
        return true;
    case cmd::kUpdateParams: UpdateParams(scope.document); return true;
    case cmd::kAddController:
        (new MidiControllerDialog(m_FrameWindow, Link(), ControllerRecord{}))->show();
        return true;
    case cmd::kMidiConfig: Config(); return true;
    case cmd::kGetDbase: GetDbase(); return true;
    case cmd::kMidiMonitor: ShowMonitor(); return true;
    case cmd::kCommsType: ChooseTransport(); return true;
    case cmd::kConnect: Connect(); return true;
    case cmd::kDisconnect: Disconnect(); return true;
    case cmd::kGetUserFiles: GetUserFiles(); return true;
    case cmd::kGetSetup: GetSetup(); return true;
    case cmd::kSendUserFiles: SendUserFiles(); return true;
    case cmd::kSendSetup: SendSetup(); return true;
    case cmd::kSequenceEnable: {
        QWidget* w = UserObjects();
        w->setVisible(!w->isVisible());
        return true;
    }
    default: return false;
    }
}

bool DeviceController::OnUpdateCommand(int id, const DeviceCommandScope& scope, CommandState& st) {
    switch (id) {
    case cmd::kMidiGet:
    case cmd::kUpdateParams: st.enabled = scope.document != nullptr; return true;
    case cmd::kMidiSend:
        st.enabled = scope.textFrame != nullptr || scope.document != nullptr;
        return true;
    case cmd::kMidiConfig: {
        const std::string text = ConfigText();
        st.enabled = !text.empty();
        st.text = text.empty() ? QStringLiteral("Config") : QString::fromStdString(text);
        return true;
    }
    case cmd::kConnect: st.enabled = !Connected(); return true;
    case cmd::kDisconnect: st.enabled = Connected(); return true;
    case cmd::kSequenceEnable:
        st.checkable = true;
        st.checked = UserObjects()->isVisible();
        return true;
    case cmd::kGetDbase:
    case cmd::kMidiMonitor:
    case cmd::kAddController:
    case cmd::kCommsType:
    case cmd::kGetUserFiles:
    case cmd::kGetSetup:
    case cmd::kSendUserFiles:
    case cmd::kSendSetup: return true;
    default: return false;
    }
}

}  // namespace morvelin

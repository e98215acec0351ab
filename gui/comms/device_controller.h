// The device link of the main frame: owns the link with the endpoints of
// the chosen transport and the receiver role, shows what the device sends
// ("MIDI Data" windows, the user-object window), routes a received program
// to the document that asked for it, and runs the device commands.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/device/device_receiver.h"
#include "core/link/serial_line.h"
#include "core/link/sysex_link.h"
#include "gui/app/command_target.h"
#include "gui/comms/link_driver.h"
#include "gui/comms/midi_monitor.h"

class QWidget;

namespace morvelin {

class CMorvelinDoc;
class ProgramView;
class CTextFrame;
class CTextVw;

// What a device command acts on: the main frame's active windows.
struct DeviceCommandScope {
    CMorvelinDoc* document = nullptr;
    ProgramView* view = nullptr;      // the active program view
    CTextFrame* textFrame = nullptr;  // the active text window
};

class MidiPortList;
class MonitorLog;
class UserObjectWindow;
class TextDialog;

class DeviceController : public QObject, public DeviceHost {
    Q_OBJECT
public:
    DeviceController(QWidget* frame, NdrDbase& database);
    ~DeviceController() override;

    SysexLink& Link() { return m_Link; }
    // [Drivers] CommName as the link uses it (0, 1, 2).
    int Transport() const { return m_Transport; }

    // Once when the frame is made: piece size, address, the transport
    // (asking for it when none is stored) and the configuration notice.
    void ConfigureLink();
    // The Comms Type dialog; a new choice is stored and the endpoints made
    // anew.
    void ChooseTransport();
    // Deletes the endpoints and makes those of the transport.
    void CreateEndpoints();
    // The MIDI ports the endpoints and MIDI config see (the system's
    // unless set); the endpoints are made anew.
    void SetMidiPorts(std::shared_ptr<const MidiPortList> ports);

    // The device commands of the menus (Midi ▸ Get, Send, ..., Comms Type,
    // the controller and user-object windows) with their states; false for
    // any other command.
    bool OnCommand(int id, const DeviceCommandScope& scope);
    bool OnUpdateCommand(int id, const DeviceCommandScope& scope, CommandState& state);

    // The device commands.
    void Get(CMorvelinDoc* doc);
    void Send(CMorvelinDoc* doc);
    // Get, and the values of the program received go into the document's
    // modules (when the programs match).
    void UpdateParams(CMorvelinDoc* doc);
    // Get into a comparison beside the document (File ▸ Compare with the
    // Vortan's Program): the document itself is left as it is.
    void GetForComparison(CMorvelinDoc* doc);
    // Send from a text window: the window's view is the reply target.
    void SendText(CTextVw* view, const std::string& text);
    void GetDbase();
    void GetUserFiles();
    void GetSetup();
    void SendUserFiles();
    void SendSetup();
    void Disconnect();
    // Opens the endpoints of the transport (a failure is reported).
    void Connect();
    // The link as the status bar shows it: the transport, its port and
    // its state ("Serial /dev/ttyUSB0: sending 40 %").
    std::string LinkStateText() const;
    // Opens a program nobody waits for in a window of its own (the main
    // frame gives the way); false when it cannot.
    void SetProgramOpener(std::function<bool(const std::string&)> open) {
        m_OpenProgram = std::move(open);
    }
    // A program kept apart from its document (its Get was answered after
    // the user said No to replacing the changed document).
    void OpenArrived(const std::string& text, ProgramArrival how);
    void Config();
    void CancelTransfer() { m_Link.Cancel(); }
    // The output endpoint is open (Disconnect is available).
    bool Connected() const;
    // Text of the Config item: the transport's type name and " config";
    // empty when it has nothing to configure (To file).
    std::string ConfigText() const;

    // The receiver role (its counts of boxes).
    const DeviceReceiver& Receiver() const { return m_Receiver; }
    UserObjectWindow* UserObjects() const { return m_UserObjects.get(); }
    // The MIDI Monitor window (made on first use) and its record.
    void ShowMonitor();
    MidiMonitor* Monitor() const { return m_Monitor; }
    MonitorLog& Log() { return *m_Log; }

    // DeviceHost
    NdrDbase& Database() override { return m_Database; }
    void DatabaseReplaced(NdrDbase::OperatorList old) override;
    void ShowText(int code, const std::string& text) override;
    bool ShowDeviceError(const std::string& text) override;
    bool OpenArrivedProgram(const std::string& text, ProgramArrival how) override;
    void Noted(const std::string& line) override;
    void Later(std::function<void()> step) override;
    static constexpr int kMaxTextWindows = 4;
    void ShowUserObject(const UserObjectRecord& record) override;

signals:
    // A database upload replaced the operators.
    void databaseReplaced();

private:
    class DocumentTarget;
    class TextTarget;
    DocumentTarget* TargetFor(CMorvelinDoc* doc);
    DocumentTarget* FindTarget(CMorvelinDoc* doc) const;
    TextTarget* TargetFor(CTextVw* view);

    // After "No reply from the Vortan": a box with Retry, which repeats
    // the last request.
    void OfferRetry();
    // The Test of the serial and MIDI dialogs: a Get over the endpoints
    // as they are now, and what came back, or why nothing did.
    QString RunTest(const QString& where);
    QString TestSerial(const SerialSettings& shown);
    QString TestMidi(int in, int out);
    static constexpr const char* kTestBusyText =
        "The link is busy with a transfer; test again when it is done.";
    static constexpr int kTestWaitMs = 3000;
    bool m_Testing = false;
    std::function<void(const std::string&)> m_TestNotes;
    void RefreshMonitor();

    QPointer<QWidget> m_FrameWindow;
    std::function<bool(const std::string&)> m_OpenProgram;
    std::function<void()> m_Retry;
    QPointer<QWidget> m_RetryBox;
    std::vector<QPointer<TextDialog>> m_TextWindows;
    NdrDbase& m_Database;
    std::shared_ptr<const MidiPortList> m_MidiPorts;
    SysexLink m_Link;
    LinkDriver m_Driver{m_Link};
    DeviceReceiver m_Receiver{*this};
    int m_Transport = kTransportMidi;
    bool m_TransportStored = true;  // [Drivers] CommName holds m_Transport
    QTimer m_MonitorRefresh;
    std::unique_ptr<UserObjectWindow> m_UserObjects;
    std::unique_ptr<MonitorLog> m_Log;
    QPointer<MidiMonitor> m_Monitor;
    QElapsedTimer m_Started;
    std::map<CMorvelinDoc*, std::unique_ptr<DocumentTarget>> m_Targets;
    std::map<CTextVw*, std::unique_ptr<TextTarget>> m_TextTargets;
    // Descriptions replaced by an upload: open programs may still refer
    // to them, so they live as long as the frame.
    std::vector<NdrDbase::OperatorList> m_Retired;
};

}  // namespace morvelin

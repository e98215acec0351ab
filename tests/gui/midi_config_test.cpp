// MIDI config from the menu: the MIDI Configuration dialog over a port
// list the test gives (so nothing depends on the machine's MIDI), what OK
// and Cancel store, and the box when there is no port to send to.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/commands/commands.h"
#include "core/endpoints/midi_system.h"
#include "core/settings/settings.h"
#include "gui/comms/device_controller.h"
#include "gui/comms/midi_config_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Runs the MIDI Configuration command against a fixed port list and checks what the dialog shows
// and what it stores. A test launches the editor with stored port names, swaps the given list into
// the device controller, sets a callback for the dialog and only then routes the command, because
// the command does not return until the dialog is closed. The results are read back from the
// settings and from the endpoints of the link.
class GivenPorts : public MidiPortList {
public:
    // Both lists may be empty, which stands for a machine without ports in that direction.
    GivenPorts(std::vector<std::string> ins, std::vector<std::string> outs)
        : m_Ins(std::move(ins)), m_Outs(std::move(outs)) {}
    std::vector<std::string> Names(bool input) const override { return input ? m_Ins : m_Outs; }
    std::string SystemName() const override { return "JACK"; }

private:
    std::vector<std::string> m_Ins, m_Outs;
};

// Copies the texts in row order, so they can still be compared after the dialog has closed.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

const std::vector<std::string> kIns{"Vortan:MIDI out", "Synth:out"};
const std::vector<std::string> kOuts{"Vortan:MIDI in", "Synth:in"};

}  // namespace

class MidiConfigTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // The editor on MIDI with the stored port names, then the ports given.
    bool launchWith(const std::string& in, const std::string& out, const GivenPorts& ports) {
        // The names go in unchanged after the equals sign, and the 5 is what the dialog's number
        // box must show later.
        f.start("midi-config",
                "[Drivers]\nCommName=0\nMIDI ID=5\nMIDI In=" + in + "\nMIDI Out=" + out + "\n");
        if (!f.launch({})) return false;
        // The list can be replaced only once the frame exists. The shared copy lets callers pass a
        // temporary.
        f.frame()->Device()->SetMidiPorts(std::make_shared<GivenPorts>(ports));
        // Drops what launching recorded, so the later box checks count only what the command
        // causes.
        f.scripted->clear();
        return true;
    }
    SysexLink& link() { return f.frame()->Device()->Link(); }

private slots:
    void cleanup() { f.stop(); }

    // On the system's own ports the MIDI system can be chosen: JACK is
    // always offered (ALSA where its sequencer opens). With no server and
    // no ports, OK says there is nothing to send to and stores nothing.
    void theSystemCanBeChosen() {
        f.start("midi-system", "[Drivers]\nCommName=0\nMIDI Out=Old:in\n");
        qputenv("JACK_DEFAULT_SERVER", "morvelin-no-such-server");
        QVERIFY(f.launch({}));
        f.scripted->clear();
        bool seen = false;
        QStringList systems;
        whenModal<MidiConfigDialog>(seen, [&](MidiConfigDialog* d) {
            QVERIFY(d->Systems());
            systems = Items(d->Systems());
            d->accept();
            QVERIFY(d->isVisible());
            d->reject();
        });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        qunsetenv("JACK_DEFAULT_SERVER");
        QVERIFY(seen);
        QVERIFY(systems.contains(QStringLiteral("JACK")));
        QCOMPARE(f.scripted->boxes.size(), std::size_t(1));
        QCOMPARE(f.scripted->last().text, std::string("No MIDI devices available"));
        QCOMPARE(ReadTextSetting("Drivers", "MIDI Out", ""), std::string("Old:in"));
    }

    // The stored names select their entries; names no longer there select
    // the first.
    void theListsShowThePorts_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("inRow");
        QTest::addColumn<int>("outRow");
        QTest::newRow("stored ports") << "Synth:out"
                                      << "Vortan:MIDI in" << 1 << 0;
        QTest::newRow("ports gone") << "Old:out"
                                    << "Old:in" << 0 << 0;
    }
    void theListsShowThePorts() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(int, inRow);
        QFETCH(int, outRow);
        QVERIFY(launchWith(in.toStdString(), out.toStdString(), GivenPorts(kIns, kOuts)));
        bool seen;
        QStringList ins, outs, labels;
        int inAt = -2, outAt = -2;
        QString id, title;
        whenModal<MidiConfigDialog>(seen, [&](MidiConfigDialog* d) {
            title = d->windowTitle();
            ins = Items(d->Inputs());
            outs = Items(d->Outputs());
            inAt = d->Inputs()->currentIndex();
            outAt = d->Outputs()->currentIndex();
            id = d->findChild<QLineEdit*>(QStringLiteral("1000"))->text();
            for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
            d->reject();
        });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        QVERIFY(seen);
        QCOMPARE(title, QStringLiteral("MIDI Configuration"));
        QCOMPARE(ins, (QStringList{"Vortan:MIDI out", "Synth:out"}));
        QCOMPARE(outs, (QStringList{"Vortan:MIDI in", "Synth:in"}));
        QCOMPARE(inAt, inRow);
        QCOMPARE(outAt, outRow);
        QCOMPARE(id, QStringLiteral("5"));
        QVERIFY2(labels.contains(QStringLiteral("JACK")), qPrintable(labels.join('|')));
        QVERIFY(f.scripted->boxes.empty());
    }

    void okStoresTheChoiceAndCancelNothing() {
        QVERIFY(launchWith("Synth:out", "Synth:in", GivenPorts(kIns, kOuts)));
        QCOMPARE(link().Input()->DeviceNumber(), 1);
        QCOMPARE(link().Output()->DeviceNumber(), 1);

        // Cancel: a choice made in the lists is not kept.
        bool seen;
        whenModal<MidiConfigDialog>(seen, [](MidiConfigDialog* d) {
            d->Inputs()->setCurrentIndex(0);
            d->Outputs()->setCurrentIndex(0);
            d->reject();
        });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        QVERIFY(seen);
        QCOMPARE(ReadTextSetting("Drivers", "MIDI In", ""), std::string("Synth:out"));
        QCOMPARE(ReadTextSetting("Drivers", "MIDI Out", ""), std::string("Synth:in"));
        QCOMPARE(link().Input()->DeviceNumber(), 1);
        QCOMPARE(link().Output()->DeviceNumber(), 1);

        // OK: the names are stored and the endpoints take the numbers.
        whenModal<MidiConfigDialog>(seen, [](MidiConfigDialog* d) {
            d->Inputs()->setCurrentIndex(0);
            d->Outputs()->setCurrentIndex(0);
            d->accept();
        });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        QVERIFY(seen);
        QCOMPARE(ReadTextSetting("Drivers", "MIDI In", ""), std::string("Vortan:MIDI out"));
        QCOMPARE(ReadTextSetting("Drivers", "MIDI Out", ""), std::string("Vortan:MIDI in"));
        QCOMPARE(link().Input()->DeviceNumber(), 0);
        QCOMPARE(link().Output()->DeviceNumber(), 0);
        QVERIFY(f.scripted->boxes.empty());
    }

    // Without a port to send to there is nothing to configure.
    void noOutputPortSaysSo_data() {
        QTest::addColumn<bool>("withInputs");
        QTest::newRow("inputs only") << true;
        QTest::newRow("no ports at all") << false;
    }
    void noOutputPortSaysSo() {
        QFETCH(bool, withInputs);
        // The outputs are empty in both rows, so inputs alone must not be enough to open the
        // dialog.
        QVERIFY(launchWith("Synth:out", "Synth:in",
                           GivenPorts(withInputs ? kIns : std::vector<std::string>{}, {})));
        bool seen;
        // Expected never to run. It is there to close the dialog if one opens after all, so that
        // the test fails instead of waiting.
        whenModal<MidiConfigDialog>(seen, [](MidiConfigDialog* d) { d->accept(); });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        QVERIFY(!seen);
        QCOMPARE(f.scripted->boxes.size(), std::size_t(1));
        QCOMPARE(f.scripted->last().text, std::string("No MIDI devices available"));
        QCOMPARE(f.scripted->last().caption, std::string("MIDI Configuration"));
        // The stored name survives although no such port is listed.
        QCOMPARE(ReadTextSetting("Drivers", "MIDI Out", ""), std::string("Synth:in"));
    }
};

QTEST_MAIN(MidiConfigTest)
#include "midi_config_test.moc"

/*
 * Shows the entries of a MonitorLog as a list, with the bytes of the current row below it, and
 * writes them out as text. The log holds the data and the window only a reference to it, so the
 * log must outlive the window. Refresh() rebuilds the list from the log and then calls
 * showBytes(), which finds its entry by row number. Row n of the list must therefore stand for
 * entry n, and whoever changes the log has to call Refresh() to bring the two back in step.
 */
#include "gui/comms/midi_monitor.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/document/document_rules.h"
#include "core/io/safe_write.h"
#include "core/link/monitor_log.h"
#include "core/ui/ui.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

MidiMonitor::MidiMonitor(QWidget* owner, MonitorLog& log) : QWidget(owner, Qt::Tool), m_Log(log) {
    setWindowTitle(QStringLiteral("MIDI Monitor"));
    setObjectName(QStringLiteral("MidiMonitor"));
    m_List = new QTreeWidget(this);
    m_List->setRootIsDecorated(false);
    m_List->setHeaderLabels({Tr("Time"), Tr("Direction"), Tr("Code"), Tr("Length"), Tr("Event")});
    m_List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_Bytes = new QPlainTextEdit(this);
    m_Bytes->setReadOnly(true);
    m_Bytes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_Bytes->setPlaceholderText(Tr("Select a message to see its bytes"));
    connect(m_List, &QTreeWidget::currentItemChanged, this, &MidiMonitor::showBytes);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_List);
    split->addWidget(m_Bytes);
    auto* save = new QPushButton(Tr("Save As..."), this);
    auto* clear = new QPushButton(Tr("Clear"), this);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, Tr("Save As"), QStringLiteral("monitor.txt"),
                                         Tr("Text Files (*.txt);;All Files (*)"));
        if (!path.isEmpty()) SaveAs(path, true);
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        // The log goes first: Refresh() reads it again, and would bring the old rows back if
        // called before.
        m_Log.Clear();
        Refresh();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addLayout(buttons);
    // Wide enough for a whole line of the byte dump (sixteen bytes and
    // their characters), so no line of it wraps.
    MonitorEntry full;
    full.bytes = std::string(16, 'W');
    full.length = full.bytes.size() + 1;  // with the mark of a cut message
    const QString line = QString::fromStdString(HexDump(full)).section(QLatin1Char('\n'), 0, 0);
    // Margin and frame count on both sides, and the vertical scroll bar takes room from the line
    // too. A line of 500 pixels with a margin of 4, a frame of 1 and a bar of 16 needs 500 + 8 + 2
    // + 16 + 4 = 530.
    const int dumpWidth = m_Bytes->fontMetrics().horizontalAdvance(line) +
                          2 * int(m_Bytes->document()->documentMargin()) +
                          2 * m_Bytes->frameWidth() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_Bytes) + 4;
    const QMargins around = layout->contentsMargins();
    resize(std::max(520, dumpWidth + around.left() + around.right()), 420);
    Refresh();
}

void MidiMonitor::Refresh() {
    const auto& entries = m_Log.Entries();
    // Entries only grow at the end or drop at the front; rebuilding is
    // cheap for the thousand kept.
    const bool atEnd =
        !m_List->currentItem() ||
        m_List->indexOfTopLevelItem(m_List->currentItem()) == m_List->topLevelItemCount() - 1;
    // Deletes the items, so atEnd had to be worked out before. With five rows and the last one
    // current, 4 == 5 - 1 holds and the newest row is picked again below.
    m_List->clear();
    QList<QTreeWidgetItem*> items;
    // One item for each entry, notes included and in log order, since showBytes() uses the row as
    // an index into the log.
    for (const MonitorEntry& e : entries) {
        const QString time = QString::fromStdString(MonitorTimeText(e));
        // An error, a timeout, a cancel, a dropped message or a control
        // change stands on a line of its own.
        if (e.IsNote())
            items << new QTreeWidgetItem(
                QStringList{time, QString(), QString(), QString(), QString::fromStdString(e.note)});
        else
            items << new QTreeWidgetItem(QStringList{
                time, e.outgoing ? Tr("Out") : Tr("In"),
                QString::fromStdString(MonitorCodeText(e.code)), QString::number(e.length)});
    }
    m_List->addTopLevelItems(items);
    if (atEnd && !items.isEmpty()) m_List->setCurrentItem(items.back());
    // With an empty log no row is made current above; this call still empties the byte pane.
    showBytes();
}

void MidiMonitor::showBytes() {
    // No current row gives -1 and so an empty pane. The upper bound below matters because the log
    // can shrink before the list is rebuilt, as it does for a moment in the Clear button's
    // handler.
    const int row = m_List->currentItem() ? m_List->indexOfTopLevelItem(m_List->currentItem()) : -1;
    const auto& entries = m_Log.Entries();
    const MonitorEntry* e =
        row >= 0 && row < int(entries.size()) ? &entries[std::size_t(row)] : nullptr;
    m_Bytes->setPlainText(!e            ? QString()
                          : e->IsNote() ? QString::fromStdString(e->note)
                                        : QString::fromStdString(HexDump(*e)));
}

// False comes back only after the reason has been shown, so a caller need not report the failure
// again.
bool MidiMonitor::SaveAs(const QString& path, bool withBytes) {
    // Written whole or not at all; a folder, a FIFO or a read-only file is
    // refused with the reason.
    std::string reason;
    if (ReplaceFileSafely(pathFromQ(path), MonitorText(m_Log, withBytes), &reason)) return true;
    detailBox(pathFromQ(path), kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
    return false;
}

}  // namespace morvelin

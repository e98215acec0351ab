// Answering a modal dialog from a GUI test: the answer runs once the
// dialog of the expected type shows, as a user would answer it.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace morvelin::testing {

// Runs `fill` on the modal dialog of type D once it shows; a dialog that
// never shows fails the test when the command returns.
template <class D, class F>
void whenModal(bool& seen, F fill) {
    seen = false;
    // The pending timer holds the poll; the poll holds only a weak
    // reference to itself, so it is freed once it stops asking again.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [&seen, fill, self = std::weak_ptr(poll)](int tries) {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            seen = true;
            QPointer<D> guard(d);
            fill(d);
            // A check that failed inside `fill` leaves the dialog open.
            if (guard && guard->isVisible()) guard->reject();
            return;
        }
        if (tries <= 0) return;
        if (auto again = self.lock())
            QTimer::singleShot(10, [again, tries] { (*again)(tries - 1); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(300); });
}

inline void clickButton(QWidget* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

}  // namespace morvelin::testing

// The hover help of the program views.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace morvelin {

// The hover help window: a yellow rounded rectangle with the text, a child
// of a view's viewport. It watches that viewport and goes as soon as the
// pointer leaves the item it names, leaves the window, or a button or the
// wheel is used; the view's tick decides when it comes.
class BubbleWind : public QWidget {
    Q_OBJECT
public:
    explicit BubbleWind(QWidget* parent);
    // Shows the text beside the anchor (parent coordinates), kept inside
    // the parent; `item` is the named item's rectangle (parent
    // coordinates): a pointer moving out of it hides the bubble. An empty
    // text hides it.
    void ShowAt(const QPoint& anchor, const QString& text, const QRect& item = QRect());
    QString Text() const { return m_Text; }
    // Whether a bubble may show over the parent now: no modal window or
    // pop-up menu is open and the pointer is over the parent (not over a
    // window in front of it).
    bool MayShow() const;
    static constexpr int kMargin = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_Text;
    QRect m_Item;
};

}  // namespace morvelin

// The hover help of the program views.
#pragma once

#include <QString>
#include <QWidget>

namespace morvelin {

// The hover help window: a yellow rounded rectangle with the text.
class BubbleWind : public QWidget {
    Q_OBJECT
public:
    explicit BubbleWind(QWidget* parent);
    void ShowAt(const QPoint& anchor, const QString& text);
    QString Text() const { return m_Text; }
    static constexpr int kMargin = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_Text;
};

}  // namespace morvelin

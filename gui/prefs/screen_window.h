// Child windows drawn over placeholder controls of dialogs.
//
// A ScreenWind takes the place of a control of its dialog: it is a child
// of the control's parent with the control's rectangle, and it follows
// the control when a layout moves or resizes it (a hidden control keeps
// its place in the layout). It paints its colour; a double-click with the
// left button calls its action. A ColourSwatch is a framed colour box
// whose action is the colour chooser.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

namespace morvelin {

class ScreenWind : public QWidget {
    Q_OBJECT
public:
    enum Flag {
        kHideControl = 1,  // the control is hidden afterwards
        kTopDown10 = 2,    // the top edge moves down by 10
        kEnlarge10 = 4,    // the rectangle grows by 10 on every side
        kTransparent = 8,  // nothing is painted under the window's own drawing
    };

    // Creates the window over `control`; nullptr when there is no control.
    static ScreenWind* Create(QWidget* control, uint32_t colour, int flags);

    uint32_t Colour() const { return m_Colour; }
    void SetColour(uint32_t colour);
    bool Shown() const { return m_Shown; }
    // Repaints when the flag changes.
    void SetShown(bool shown);

protected:
    ScreenWind(QWidget* control, uint32_t colour, int flags);
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The double-click action; none here.
    virtual void action() {}

    uint32_t m_Colour;
    bool m_Shown = true;

private:
    void follow();
    QWidget* m_Control;
    int m_Flags;
};

// The framed colour box: a rectangle one pixel in from the top and left
// edges, drawn with a solid black pen two pixels wide and filled with the
// colour when shown, light grey (192,192,192) when not.
class FramedColourBox : public ScreenWind {
    Q_OBJECT
public:
    static FramedColourBox* Create(QWidget* control, uint32_t colour, int flags);

protected:
    using ScreenWind::ScreenWind;
    void paintEvent(QPaintEvent* event) override;
};

// A colour of the drawing-colour table: a double-click opens the colour
// chooser at its colour; on OK the swatch takes the new colour, repaints
// and hands it to `chosen`.
class ColourSwatch : public FramedColourBox {
    Q_OBJECT
public:
    static ColourSwatch* Create(QWidget* control, uint32_t colour,
                                std::function<void(uint32_t)> chosen);

protected:
    using FramedColourBox::FramedColourBox;
    void action() override;

private:
    std::function<void(uint32_t)> m_Chosen;
};

}  // namespace morvelin

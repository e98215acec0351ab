// The editor's light or dark look, following the desktop.
//
// The application draws with the Fusion style on the platform's palette.
// Whether that palette is dark is read from its window and text colours
// at start-up and again whenever the palette changes (the desktop
// switched its scheme), and handed to the core, which chooses the views'
// default colours for it. MORVELIN_THEME=dark or =light sets a palette of
// the editor's own instead, for desktops that report none.
#pragma once

#include <QObject>
#include <QPalette>

namespace morvelin {

class DesktopLook : public QObject {
    Q_OBJECT
public:
    // The one instance, made on first use and owned by the application.
    static DesktopLook* Instance();
    // Sets the Fusion style, applies MORVELIN_THEME when it names a look,
    // reads the palette and follows its changes from now on. Calling it
    // again applies the environment again.
    static void Follow();
    // The palettes set for MORVELIN_THEME=dark and =light.
    static QPalette DarkPalette();
    static QPalette LightPalette();

    bool Dark() const;

signals:
    // The look changed: widgets that keep colours of their own take the
    // new ones (every visible widget is repainted as well).
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DesktopLook(QObject* parent);
    // Reads the application palette and applies the look it shows.
    void apply();

    bool m_Applying = false;
};

}  // namespace morvelin

// Windows beside the main window that it still owns: made once, found again, brought to the front.
#pragma once

#include <QString>
#include <QWidget>

// Makes `window` (a new child of the main window) a window of its own that closes and goes away with the main
// window.
inline void MakeOwnedWindow(QWidget* window, const QString& title) {
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
}

inline void BringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

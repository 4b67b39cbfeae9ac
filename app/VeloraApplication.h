// The application object: shows an error that escapes an event handler and keeps the program running.
#pragma once

#include <QApplication>
#include <functional>

class VeloraApplication : public QApplication {
    Q_OBJECT

public:
    VeloraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // How the error is shown; tests replace the message box (an empty function brings it back).
    static void SetErrorDisplay(std::function<void(const QString&)> display);
    static void ShowError(const QString& text);
};

// SIGTERM, SIGINT and SIGHUP close `window` the normal way, on the window's thread.
void CloseOnTerminationSignals(QWidget* window);

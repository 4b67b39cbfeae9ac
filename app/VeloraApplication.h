// The application object: shows an error that escapes an event handler and keeps the program running.
#pragma once

#include <QApplication>
#include <exception>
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

// Runs a handler at the edge of a slot, a queued call or a window message. An exception must not unwind
// through Qt's frames, so it ends here and reaches the general error display.
template <typename Handler> void ReportErrors(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        VeloraApplication::ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        VeloraApplication::ShowError(QStringLiteral("Unknown error"));
    }
}

// A slot that runs `handler` under ReportErrors.
template <typename Handler> auto ReportingErrors(Handler handler) {
    return [handler = std::move(handler)] { ReportErrors(handler); };
}

// SIGTERM, SIGINT and SIGHUP close `window` the normal way, on the window's thread, with this dynamic
// property set on it: nobody may be there to answer a question.
inline constexpr char kClosingBySignal[] = "veloraClosingBySignal";
void CloseOnTerminationSignals(QWidget* window);

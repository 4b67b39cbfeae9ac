// What the window is built with (a test or the program chooses it) and the window's own message events.
#pragma once

#include "app/Prompts.h"
#include "links/BleLink.h"

#include <QEvent>
#include <QString>
#include <memory>

// Event types of the window's own messages.
constexpr QEvent::Type WM_SHOTS_READY = QEvent::Type(0x8065);
constexpr QEvent::Type WM_RUN_TOOL = QEvent::Type(0x8066);

// WM_RUN_TOOL carries the tool's number.
class RunToolEvent : public QEvent {
public:
    explicit RunToolEvent(int toolId) : QEvent(WM_RUN_TOOL), toolId(toolId) {}
    int toolId;
};

// What a test or the program chooses when the window is built.
struct FormOptions {
    QString executableDir;                 // empty: the application's folder
    QString executableBaseName = "velora"; // settings file base name
    QString settingsPath;                  // empty: beside the executable
    QString filesDir;                      // where "./" folders point; empty: the settings file's folder
    std::shared_ptr<Prompts> prompts;      // empty: real message boxes and dialogs
    QString serialDeviceDir = "/dev";      // where the serial devices live
    BleBackendFactory bleBackendFactory;   // empty: QtBluetooth
    BleTimings bleTimings;
};

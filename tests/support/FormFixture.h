// A window built in a temporary folder with scripted prompts, for widget tests.
#pragma once

#include "ScriptedPrompts.h"
#include "app/TForm1.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class FormFixture {
public:
    // `prepare` may write a settings file into the folder before the window reads it.
    explicit FormFixture(const std::function<void(const QString& dir)>& prepare = {});
    ~FormFixture();

    TForm1& form() { return *window; }
    ScriptedPrompts& prompts() { return *scripted; }
    QString dir() const { return folder.path(); }
    QString iniPath() const { return folder.filePath(QStringLiteral("velora.ini")); }
    // Queues meter lines as a link thread would and lets the window drain them.
    void feed(const QStringList& lines);
    void close();

private:
    QTemporaryDir folder;
    std::shared_ptr<ScriptedPrompts> scripted;
    std::unique_ptr<TForm1> window;
};

// Turns what the window shows into a tool result of `kind` with the same values, as a tool would leave it.
void ShowAsResult(TForm1& form, ShownKind kind);

// Queues live shot texts for autosave as the add sequence does, with autosave set to every 100 shots so that
// nothing is written yet.
void QueueForAutosave(TForm1& form, const QStringList& texts);

// Writes a settings file made of `text` (lines joined with CR LF).
void WriteIni(const QString& path, const QString& text);

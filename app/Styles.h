// The five looks of the window: four named dark and light looks of our own and the plain system look.
#pragma once

#include <QColor>
#include <QString>

// Switches the whole application to the named look; false for an unknown name.
bool SetStyle(const QString& name);
QString ActiveStyleName();
// Reads Style from the settings file (1 without a file), maps it and applies it, falling back to "Glow".
void ApplyStyle(const QString& settingsPath);

// `text` as it must be drawn on `background` to stay legible: unchanged where it already is, else moved the
// least towards white (dark background) or black (light background).
QColor LegibleTextColor(const QColor& text, const QColor& background);

// Trimming as the file and filter code means it: every character up to U+0020 goes at both ends.
#pragma once

#include <QString>

// Unlike QString::trimmed, keeps no control character at the ends and removes no Unicode space above U+0020.
QString TrimText(const QString& text);

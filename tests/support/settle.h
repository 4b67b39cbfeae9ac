// Lets the window finish what it queued: posted events (a drain, a queued update) and what they post in turn.
#pragma once

#include <QApplication>

inline void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// The analysis tools' lock: one request at a time, and the shot list held aside while a tool result is shown.
#pragma once

#include <QStringList>
#include <utility>

struct ToolLock {
    bool busy = false;          // a request is queued or running; further requests are dropped
    int runningTool = 0;        // the ToolId of that request, 0 while none runs
    bool listLocked = false;    // the list shows a tool result; the shots wait in sourceSnapshot
    QStringList sourceSnapshot; // the shot lines as they were when the result replaced them
    int resultKind = 0;         // the result shown: 1 SYM, 2 CMP, 3 dV; 0 the shots themselves

    // False while another request holds the lock.
    bool TryBegin(int toolId) {
        if (busy)
            return false;
        busy = true;
        runningTool = toolId;
        return true;
    }
    void Finish() {
        runningTool = 0;
        busy = false;
    }
    void LockList(QStringList shots) {
        sourceSnapshot = std::move(shots);
        listLocked = true;
    }
    // Opens the list again and hands back what it held (empty when nothing was held).
    QStringList TakeSnapshot() {
        listLocked = false;
        return std::exchange(sourceSnapshot, QStringList());
    }
    // The list shows the shots again: no lock, no snapshot, no result.
    void Release() {
        TakeSnapshot();
        resultKind = 0;
    }
};

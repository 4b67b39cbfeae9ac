#include "app/MemoBox.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// The block state that marks a log line; a block's state stays with its text through edits.
constexpr int kLogLineState = 1;

} // namespace

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
    // Edits made elsewhere (typing, setLines) leave the count of log lines to be taken again.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!ownEdit)
            logLines = -1;
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (programEdits == 0)
            emit userEdited();
    });
}

int MemoBox::lineCount() const {
    const QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    if (blocks == 1 && doc->firstBlock().length() <= 1)
        return 0;
    if (blocks > 1 && doc->lastBlock().length() <= 1)
        return blocks - 1;
    return blocks;
}

QString MemoBox::line(int index) const {
    return document()->findBlockByNumber(index).text();
}

QStringList MemoBox::lines() const {
    QStringList result;
    const int count = lineCount();
    result.reserve(count);
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        result.append(block.text());
    return result;
}

QStringList MemoBox::shotLines() const {
    QStringList result;
    const int count = lineCount();
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        if (block.userState() != kLogLineState)
            result.append(block.text());
    }
    return result;
}

bool MemoBox::isLogLine(int index) const {
    return document()->findBlockByNumber(index).userState() == kLogLineState;
}

QString MemoBox::shotText() const {
    const QString all = toPlainText();
    const QStringList shots = shotLines();
    if (shots.size() == lineCount())
        return all;
    QString text = shots.join(QLatin1Char('\n'));
    if (!shots.isEmpty() && all.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

int MemoBox::lineOfShot(int shot) const {
    const int count = lineCount();
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        if (block.userState() == kLogLineState)
            continue;
        if (shot-- == 0)
            return i;
    }
    return -1;
}

void MemoBox::addLogLine(const QString& text) {
    addLine(text);
    document()->lastBlock().setUserState(kLogLineState);
    if (logLines >= 0)
        ++logLines;
}

void MemoBox::addLine(const QString& text) {
    const QScopedValueRollback own(ownEdit, true);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int count = lineCount();
    const bool lastBlockEmpty = document()->lastBlock().length() <= 1;
    // Text typed after the last line end continues on a fresh line, as a list box does.
    if (count > 0 && !lastBlockEmpty)
        cursor.insertBlock();
    // A new block may take over the state of the one it was split from.
    cursor.block().setUserState(-1);
    cursor.insertText(text);
}

void MemoBox::setLines(const QStringList& lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
}

void MemoBox::setLine(int index, const QString& text) {
    QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

int MemoBox::deleteFirstLines(int count) {
    if (count <= 0)
        return 0;
    const QScopedValueRollback own(ownEdit, true);
    count = std::min(count, lineCount());
    int shots = 0;
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        shots += block.userState() != kLogLineState;
    if (logLines >= 0)
        logLines -= count - shots;
    if (count == lineCount()) {
        clearLines();
        return shots;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    const QTextBlock keep = document()->findBlockByNumber(count);
    const int keptState = keep.userState();
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The first kept line may now live in the block of the first deleted one.
    document()->firstBlock().setUserState(keptState);
    return shots;
}

int MemoBox::cutOldestShots(int threshold, int kept) {
    // Never fewer lines than shot lines: a short list needs no count.
    if (lineCount() <= threshold)
        return 0;
    const int shots = lineCount() - logLineCount();
    if (shots <= threshold)
        return 0;
    const int lastCut = lineOfShot(shots - kept - 1);
    return deleteFirstLines(lastCut + 1);
}

void MemoBox::dropOldestLogLines(int kept) {
    int excess = logLineCount() - kept;
    if (excess <= 0)
        return;
    QVector<int> oldest;
    QTextBlock block = document()->firstBlock();
    for (int i = 0; excess > 0 && block.isValid(); ++i, block = block.next()) {
        if (block.userState() == kLogLineState) {
            oldest.append(i);
            --excess;
        }
    }
    // From the last to the first, so that the numbers of the lines still to go stay as they were.
    for (auto it = oldest.crbegin(); it != oldest.crend(); ++it)
        removeLine(*it);
}

int MemoBox::logLineCount() const {
    if (logLines >= 0)
        return logLines;
    const int count = lineCount();
    logLines = 0;
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        logLines += block.userState() == kLogLineState;
    return logLines;
}

// The line goes with the line end before it. Which block the document keeps when two merge is its own
// business, so both neighbours get their marks back.
void MemoBox::removeLine(int index) {
    if (index == 0) {
        deleteFirstLines(1);
        return;
    }
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return;
    const QScopedValueRollback own(ownEdit, true);
    if (logLines >= 0 && block.userState() == kLogLineState)
        --logLines;
    const int beforeState = block.previous().userState();
    const int afterState = block.next().isValid() ? block.next().userState() : -1;
    QTextCursor cursor(document());
    cursor.setPosition(block.position() - 1);
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    document()->findBlockByNumber(index - 1).setUserState(beforeState);
    QTextBlock after = document()->findBlockByNumber(index);
    if (after.isValid())
        after.setUserState(afterState);
}

void MemoBox::clearLines() {
    clear();
}

void MemoBox::beginUpdate() {
    if (updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void MemoBox::endUpdate() {
    if (updateDepth == 0)
        return;
    if (--updateDepth == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

void MemoBox::selectLine(int index) {
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void MemoBox::scrollToEnd() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void MemoBox::replaceLines(const QStringList& lines) {
    const ProgramEdit replacing(this);
    beginUpdate();
    const auto endUpdateLater = qScopeGuard([this] { endUpdate(); });
    setLines(lines);
}

void MemoBox::appendLog(QString text) {
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return;
    // The log shares the shot list with the shots but is neither a shot nor the person's edit.
    const ProgramEdit logging(this);
    beginUpdate();
    addLogLine(text);
    dropOldestLogLines(kKeptLogLines);
    scrollToEnd();
    endUpdate();
}

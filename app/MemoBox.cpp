#include "app/MemoBox.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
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

void MemoBox::addLine(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int count = lineCount();
    const bool lastBlockEmpty = document()->lastBlock().length() <= 1;
    // Text typed after the last line end continues on a fresh line, as a list box does.
    if (count > 0 && !lastBlockEmpty)
        cursor.insertBlock();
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

void MemoBox::deleteFirstLines(int count) {
    if (count <= 0)
        return;
    if (count >= lineCount()) {
        clearLines();
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    const QTextBlock keep = document()->findBlockByNumber(count);
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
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

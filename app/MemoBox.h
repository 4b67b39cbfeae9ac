// A multi-line text box with cheap line operations, standing in for the shot list and status memos.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class MemoBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MemoBox(QWidget* parent = nullptr);

    // Lines as a list box shows them: a trailing line end does not start another line.
    int lineCount() const;
    QString line(int index) const;
    QStringList lines() const;
    void addLine(const QString& text);
    void setLines(const QStringList& lines);
    void setLine(int index, const QString& text);
    void deleteFirstLines(int count);
    void clearLines();
    // Nested brackets: drawing waits until the outermost one ends.
    void beginUpdate();
    void endUpdate();
    void selectLine(int index);
    void scrollToEnd();

private:
    int updateDepth = 0;
};

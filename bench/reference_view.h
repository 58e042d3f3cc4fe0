// The text view that the reference stages feed: a read-only plain-text editor without an undo
// stack that gathers appends and inserts them into its document when Flush() runs, keeping the
// newest text within kReferenceLimit characters by removing the oldest whole lines. This is
// how the program's own text area worked before it got a view of its own, kept here so that
// the benchmarks can compare against it; the key table, the mouse rules and the events it
// raised for the program are left out, since no stage uses them. Main thread only.
#pragma once

#include <QPlainTextEdit>
#include <QString>

// The most characters the view holds, a line break counting as one: the program's cap.
constexpr qsizetype kReferenceLimit = 4'194'304;

class ReferenceView : public QPlainTextEdit {
  public:
    explicit ReferenceView(QWidget* parent = nullptr);

    // Gathers text to be appended at the next Flush().
    void Append(const QString& text) { pending_ += text; }

    // Appends the gathered text as one insert, puts the caret at the end with nothing selected
    // and keeps the view at the end, or where the user scrolled to.
    void Flush();

    // The whole text, line breaks as line feeds, after a Flush().
    QString AllText();

    // Characters in the document, the line breaks between paragraphs counted as one each.
    qsizetype Length() const;

  private:
    // Removes the oldest whole lines so that text fits after them, shortening text itself
    // when it alone is too long. Returns how many characters were removed from the front.
    qsizetype MakeRoom(QString& text);

    QString pending_;
};

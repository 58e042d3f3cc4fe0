// Where the message view announces new lines on the accessibility bus: a notification inside a
// status bar inside the view, whose name is what was last announced. Each announcement names it
// anew and shows it again. A screen reader speaks a notification that shows whether or not the
// user caused it, as it does not speak text inserted without a cause; inside a status bar it
// speaks the text alone, without the word "notification". Main thread only.
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;
class QWidget;

class ViewAnnouncement {
  public:
    // Inside view, which owns what is made here.
    explicit ViewAnnouncement(QWidget* view);

    // The status bar, as the view's last accessible child.
    QAccessibleInterface* Bar();

    // Names the notification text and shows it; assistive technology hears of both.
    void Tell(const QString& text);

  private:
    QWidget* view_;
    QObject* bar_;
    QObject* note_;
    QString text_;
};

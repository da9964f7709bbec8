#pragma once
// The viewer's toolbar of display settings. Every change goes to the editor
// and hands the keyboard back to it, so the arrow keys move the cursor again
// right after a setting was clicked.
#include <functional>

#include <QToolBar>

class THexEditor;

class TSettingsBar : public QToolBar {
    Q_OBJECT
public:
    TSettingsBar(THexEditor& editor, QWidget* parent);

signals:
    // A setting was applied; what shows the document's bytes may follow it.
    void Changed();

private:
    // The one handler of every control: applies the change, returns the focus.
    void Apply(const std::function<void()>& change);
    // Each control explains itself in its tooltip tip.
    void AddChoice(const QString& label, const char* name, const QStringList& items, int current, const QString& tip,
                   std::function<void(int)> set);
    void AddNumber(const QString& label, const char* name, int current, const QString& tip,
                   std::function<void(int)> set);
    void AddCheck(const QString& text, const char* name, bool current, const QString& tip,
                  std::function<void(bool)> set);
    void AddLabel(const QString& text);

    THexEditor& FEditor;
};
